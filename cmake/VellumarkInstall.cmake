# Installation helpers shared by the folders that install something.

# Installs a manual page (NAME.SECTION beside the calling CMakeLists.txt)
# into the manual's section folder, compressed at build time without a time
# stamp, as Debian's policy asks.
function(vellumark_install_manual_page page component)
    get_filename_component(name ${page} NAME)
    string(REGEX MATCH "[1-9]$" section ${name})
    set(copy ${CMAKE_CURRENT_BINARY_DIR}/man/${name})
    add_custom_command(
        OUTPUT ${copy}.gz
        COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_SOURCE_DIR}/${page} ${copy}
        COMMAND gzip -9 -n -f ${copy}
        DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${page}
        COMMENT "Compressing the manual page ${name}"
        VERBATIM)
    add_custom_target(manual_page_${name} ALL DEPENDS ${copy}.gz)
    install(FILES ${copy}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section}
            COMPONENT ${component})
endfunction()
