# SPDX-License-Identifier: MIT
# Manual pages: each is filled in with the version and the date the page last changed (the date
# of its last commit, or, outside a git checkout, the day of the build: SOURCE_DATE_EPOCH when
# set), and installed compressed (gzip -n, so that the same page gives the same bytes), as
# distributions ship them.
find_package(Git QUIET)

# treskel_manual(PAGE COMPONENT): PAGE.in in the current source folder becomes PAGE (with
# @PROJECT_VERSION@ and @TRESKEL_MANUAL_DATE@ filled in), then PAGE.gz, installed into section 1
# with the install component given.
function(treskel_manual page component)
    set(TRESKEL_MANUAL_DATE "")
    if(GIT_FOUND)
        execute_process(COMMAND ${GIT_EXECUTABLE} log -1 --format=%cd --date=short -- ${page}.in
                        WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
                        OUTPUT_VARIABLE TRESKEL_MANUAL_DATE OUTPUT_STRIP_TRAILING_WHITESPACE
                        ERROR_QUIET)
    endif()
    if(NOT TRESKEL_MANUAL_DATE)
        string(TIMESTAMP TRESKEL_MANUAL_DATE "%Y-%m-%d" UTC)
    endif()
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
