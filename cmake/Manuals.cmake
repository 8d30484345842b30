# Manual pages: each is filled in with the version and the release date, and installed
# compressed (gzip -n, so that the same sources give the same bytes), as distributions ship them.
set(TRESKEL_RELEASE_DATE "2026-12-17" CACHE STRING "The date the manual pages carry")

# treskel_manual(PAGE COMPONENT): PAGE.in in the current source folder becomes PAGE, then
# PAGE.gz, installed into section 1 with the install component given.
function(treskel_manual page component)
    set(filled ${CMAKE_CURRENT_BINARY_DIR}/${page})
    configure_file(${CMAKE_CURRENT_SOURCE_DIR}/${page}.in ${filled} @ONLY)
    add_custom_command(OUTPUT ${filled}.gz
                       COMMAND gzip -9 -n -c ${filled} > ${filled}.gz
                       DEPENDS ${filled}
                       COMMENT "Compressing the manual page ${page}")
    string(MAKE_C_IDENTIFIER ${page} name)
    add_custom_target(manual_${name} ALL DEPENDS ${filled}.gz)
    install(FILES ${filled}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT ${component})
endfunction()
