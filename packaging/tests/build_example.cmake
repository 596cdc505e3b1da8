# Builds the C example from a copy of examples/circular-avatar with make
# against the installed tree, found only through pkg-config, runs it on a
# layout picture and requires the very PNG that vellumark-avatar makes of the
# same picture (both do the same library work).
#   cmake -DPREFIX=... -DEXAMPLE_SOURCE=... -DWORK_DIR=... -DPICTURE=...
#         -DAVATAR_TOOL=... -DSANITIZE=ON|OFF -P build_example.cmake

include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/RunOrFail.cmake)

foreach(tool make pkg-config)
    find_program(found_${tool} ${tool})
    if(NOT found_${tool})
        message(FATAL_ERROR "${tool} is needed (scripts/install-deps.sh installs it)")
    endif()
endforeach()

file(REMOVE_RECURSE "${WORK_DIR}")
file(COPY "${EXAMPLE_SOURCE}/" DESTINATION "${WORK_DIR}")
file(GLOB pc_dirs "${PREFIX}/lib*/pkgconfig" "${PREFIX}/lib*/*/pkgconfig")
list(GET pc_dirs 0 pc_dir)
get_filename_component(libdir "${pc_dir}" DIRECTORY)

# A sanitized library needs the sanitizer runtime in the program that loads it.
set(ldflags "")
if(SANITIZE)
    set(ldflags "LDFLAGS=-fsanitize=address,undefined")
endif()
# The tree lies elsewhere than the build was configured to install to; the
# pkg-config file finds it from its own place.
run("${CMAKE_COMMAND}" -E env "PKG_CONFIG_PATH=${pc_dir}" "${found_make}" -C "${WORK_DIR}"
    "PKG_CONFIG=${found_pkg-config}" ${ldflags})

set(example_png "${WORK_DIR}/example.png")
set(tool_png "${WORK_DIR}/tool.png")
run("${CMAKE_COMMAND}" -E env "LD_LIBRARY_PATH=${libdir}"
    "${WORK_DIR}/circular-avatar" "${PICTURE}" "${example_png}")
run("${AVATAR_TOOL}" "${PICTURE}" "${tool_png}")
run("${CMAKE_COMMAND}" -E compare_files "${example_png}" "${tool_png}")
