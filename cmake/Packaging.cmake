# cpack -G DEB: one package with the command-line tool and its manual page and completion, the
# editor, the demonstration, the library and its headers. Its run-time dependencies are those
# dpkg-shlibdeps (from dpkg-dev) finds in the programs and the library.
set(CPACK_PACKAGE_NAME treskel)
set(CPACK_PACKAGE_VENDOR "Treskel developers")
set(CPACK_PACKAGE_CONTACT "Treskel developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "The treskel command-line tool (with its manual page and bash completion), the
TreskelEditor and TreskelDemo windows, and the C++ library they are built on,
with its headers and the files that find_package(treskel) and pkg-config read.")
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Treskel developers")
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
if(NOT BUILD_SHARED_LIBS)
    # Programs built on the static library link pugixml themselves.
    set(CPACK_DEBIAN_PACKAGE_SUGGESTS "libpugixml-dev")
endif()

include(CPack)
