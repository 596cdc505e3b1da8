// The sanitizer settings of every test program, built into it so that they
// apply however the program is started (CTest, a debugger, by hand).
// Leaks inside system libraries that outlive every test are not ours.

extern "C" {

const char* __asan_default_options() {
    return "detect_leaks=1:strict_string_checks=1";
}

const char* __ubsan_default_options() {
    return "print_stacktrace=1";
}

const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n"
           "leak:libQt6Core.so\n"
           "leak:libQt6Gui.so\n"
           "leak:libQt6Widgets.so\n"
           "leak:libdbus-1.so\n"
           "leak:libglib-2.0.so\n"
           "leak:libgobject-2.0.so\n";
}

} // extern "C"
