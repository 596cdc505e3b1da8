# Installs every component of a build tree into a scratch prefix, as
# `cmake --install` does for a user, and checks the layout a Linux desktop
# and a developer expect of it.
#   cmake -DBUILD_DIR=... -DPREFIX=... -DAPP_ID=... -DVERSION=... -P install_tree.cmake

file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
                RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "cmake --install failed:\n${errors}")
endif()

# The library folder as GNUInstallDirs chose it for this build.
file(GLOB pc_files RELATIVE "${PREFIX}" "${PREFIX}/lib*/pkgconfig/vellumark-gdiplus.pc"
     "${PREFIX}/lib*/*/pkgconfig/vellumark-gdiplus.pc")
if(NOT pc_files)
    message(FATAL_ERROR "no pkgconfig/vellumark-gdiplus.pc under ${PREFIX}/lib")
endif()
list(GET pc_files 0 pc_file)
string(REGEX REPLACE "/pkgconfig/vellumark-gdiplus.pc$" "" libdir "${pc_file}")

set(icons share/icons/hicolor)
set(expected
    bin/vellumark
    bin/vellumark-avatar
    share/applications/${APP_ID}.desktop
    share/metainfo/${APP_ID}.metainfo.xml
    ${icons}/scalable/apps/${APP_ID}.svg
    share/man/man1/vellumark.1.gz
    share/man/man1/vellumark-avatar.1.gz
    ${libdir}/libvellumark-gdiplus.so.1
    ${libdir}/libvellumark-gdiplus.so
    ${libdir}/cmake/VellumarkGdiplus/VellumarkGdiplusConfig.cmake
    include/gdiplus/gdiplus.h
    include/gdiplus/gdi.h)
set(png_sizes 16 24 32 48 64 128 256)
foreach(size IN LISTS png_sizes)
    list(APPEND expected ${icons}/${size}x${size}/apps/${APP_ID}.png)
endforeach()
foreach(package vellumark libvellumark-gdiplus1 libvellumark-gdiplus-dev)
    list(APPEND expected share/doc/${package}/copyright share/doc/${package}/changelog.gz)
endforeach()

set(missing "")
foreach(path IN LISTS expected)
    if(NOT EXISTS "${PREFIX}/${path}")
        string(APPEND missing "\n  ${path}")
    endif()
endforeach()
if(missing)
    message(FATAL_ERROR "missing from the install tree:${missing}")
endif()

# Each PNG icon is as large as the theme folder it lies in says: the width
# and height are the first two fields of the IHDR chunk, at byte 16.
foreach(size IN LISTS png_sizes)
    set(png "${PREFIX}/${icons}/${size}x${size}/apps/${APP_ID}.png")
    file(READ "${png}" header LIMIT 24 HEX)
    string(SUBSTRING "${header}" 32 16 dimensions)
    string(SUBSTRING "${dimensions}" 0 8 width_hex)
    string(SUBSTRING "${dimensions}" 8 8 height_hex)
    math(EXPR width "0x${width_hex}")
    math(EXPR height "0x${height_hex}")
    if(NOT width EQUAL size OR NOT height EQUAL size)
        message(FATAL_ERROR "${png} is ${width} x ${height}, not ${size} x ${size}")
    endif()
endforeach()

# The metainfo's newest release is the one being installed.
file(READ "${PREFIX}/share/metainfo/${APP_ID}.metainfo.xml" metainfo)
string(REGEX MATCH "<release version=\"([^\"]*)\"" newest "${metainfo}")
if(NOT CMAKE_MATCH_1 STREQUAL VERSION)
    message(FATAL_ERROR "the metainfo's newest release is '${CMAKE_MATCH_1}', the project's ${VERSION}")
endif()

# The desktop entry names the installed program and icon.
file(READ "${PREFIX}/share/applications/${APP_ID}.desktop" entry)
foreach(line "Exec=vellumark" "Icon=${APP_ID}")
    if(NOT entry MATCHES "\n${line}\n")
        message(FATAL_ERROR "the desktop entry lacks the line ${line}")
    endif()
endforeach()
