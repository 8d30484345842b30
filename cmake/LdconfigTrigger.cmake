# SPDX-License-Identifier: MIT
# Run by cpack once it has made the packages (CPACK_POST_BUILD_SCRIPTS). CPack has the shared
# library's package run ldconfig from its postinst and postrm scripts; a Debian package
# activates libc's ldconfig trigger instead, which updates the cache once for everything that
# dpkg installs. The library's package is made again that way, with the same files.
foreach(package IN LISTS CPACK_PACKAGE_FILES)
    get_filename_component(name ${package} NAME)
    if(NOT name MATCHES "^${CPACK_TRESKEL_RUNTIME_PACKAGE}_.*\\.deb$")
        continue()
    endif()
    set(tree ${CPACK_TOPLEVEL_DIRECTORY}/ldconfig-trigger)
    file(REMOVE_RECURSE ${tree})
    execute_process(COMMAND dpkg-deb --raw-extract ${package} ${tree} COMMAND_ERROR_IS_FATAL ANY)
    file(REMOVE ${tree}/DEBIAN/postinst ${tree}/DEBIAN/postrm)
    file(WRITE ${tree}/DEBIAN/triggers "activate-noawait ldconfig\n")
    execute_process(COMMAND dpkg-deb --root-owner-group --build ${tree} ${package}
                    OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
    file(REMOVE_RECURSE ${tree})
endforeach()
