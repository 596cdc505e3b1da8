# Settings shared by every target the project builds itself.

# Our own code is built with many warnings; third-party headers come in as
# SYSTEM. With VELLUMARK_WERROR (the test command and the benchmarks turn it
# on) they are errors; off by default, so that a newer compiler's new warning
# never breaks a user's build.
function(vellumark_warnings target)
    target_compile_options(${target} PRIVATE
        -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast
        -Wcast-align -Wunused -Woverloaded-virtual -Wconversion -Wsign-conversion
        -Wnull-dereference -Wdouble-promotion -Wformat=2 -Wimplicit-fallthrough)
    if(VELLUMARK_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        # GCC 12 reports false positives of these inside libstdc++ at -O2.
        target_compile_options(${target} PRIVATE -Wno-null-dereference -Wno-stringop-overflow)
    endif()
endfunction()

# C code (rare: fuzz entry points, C API checks) gets the C-compatible subset.
function(vellumark_c_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
    if(VELLUMARK_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
endfunction()

if(VELLUMARK_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all
                        -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
endif()

# Registers a GoogleTest executable with CTest. Tests run headless on Qt's
# offscreen platform; sanitized test programs carry their sanitizer settings
# and leak suppressions for the system libraries (fontconfig, Qt's plugin
# loader) inside them.
function(vellumark_add_gtest target)
    include(GoogleTest)
    if(VELLUMARK_SANITIZE)
        target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support/sanitizer_options.cpp)
    endif()
    gtest_discover_tests(${target}
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 60
        PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
        ${ARGN})
endfunction()
