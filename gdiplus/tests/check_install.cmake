# Installs the library's components into a scratch prefix and moves the
# tree elsewhere, checks what the pkg-config file says of it, then
# configures, builds and runs a small C program that finds it with
# find_package(VellumarkGdiplus) and starts and stops the library.
#   cmake -DBUILD_DIR=... -DWORK_DIR=... -DCONSUMER_SOURCE=... -DGENERATOR=...
#         -DSANITIZE=ON|OFF -P check_install.cmake

file(REMOVE_RECURSE "${WORK_DIR}")
set(installed "${WORK_DIR}/installed")
set(prefix "${WORK_DIR}/moved")

include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/RunOrFail.cmake)

foreach(component IN ITEMS gdiplus gdiplus-dev)
    run("${CMAKE_COMMAND}" --install "${BUILD_DIR}" --component ${component} --prefix "${installed}")
endforeach()
# The tree is moved after installing: the CMake package and the pkg-config
# file must find it from where they are now.
file(RENAME "${installed}" "${prefix}")

find_program(pkg_config pkg-config REQUIRED)
file(GLOB pc_dirs "${prefix}/lib*/pkgconfig" "${prefix}/lib*/*/pkgconfig")
list(GET pc_dirs 0 pc_dir)
execute_process(COMMAND "${CMAKE_COMMAND}" -E env "PKG_CONFIG_PATH=${pc_dir}"
                        "${pkg_config}" --variable=includedir vellumark-gdiplus
                OUTPUT_VARIABLE includedir OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed)
if(failed OR NOT EXISTS "${includedir}/gdiplus/gdiplus.h")
    message(FATAL_ERROR "pkg-config gives the include folder '${includedir}', which has no gdiplus/gdiplus.h")
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" -E env "PKG_CONFIG_PATH=${pc_dir}"
                        "${pkg_config}" --variable=libdir vellumark-gdiplus
                OUTPUT_VARIABLE libdir OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed)
file(GLOB libraries "${libdir}/libvellumark-gdiplus.so")
if(failed OR NOT libraries)
    message(FATAL_ERROR "pkg-config gives the library folder '${libdir}', which has no libvellumark-gdiplus.so")
endif()

# A sanitized library needs the sanitizer runtime in the program that loads it.
set(flags "")
if(SANITIZE)
    set(flags "-fsanitize=address,undefined")
endif()
run("${CMAKE_COMMAND}" -S "${CONSUMER_SOURCE}" -B "${WORK_DIR}/build" -G "${GENERATOR}"
    "-DCMAKE_PREFIX_PATH=${prefix}" "-DCMAKE_EXE_LINKER_FLAGS=${flags}")
run("${CMAKE_COMMAND}" --build "${WORK_DIR}/build")
run("${WORK_DIR}/build/consumer")
