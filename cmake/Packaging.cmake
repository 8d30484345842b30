# SPDX-License-Identifier: MIT
# cpack -G DEB makes the packages a distribution would, one per install component:
# - treskel: the command-line tool, its manual page and its bash completion;
# - treskel-editor: the editor and the demonstration, their manual pages, the editor's desktop
#   entry and icon;
# - libtreskel<SOVERSION>: the shared library (a shared build only);
# - libtreskel-dev: the headers, the link to the shared library (or the static library), and the
#   files find_package(treskel) and pkg-config read.
# Each carries the copyright file and the changelog under /usr/share/doc/<package>. The run-time
# dependencies on the system's libraries are those dpkg-shlibdeps (from dpkg-dev) finds.
# scripts/build-debs.sh builds them as a distribution would (hardened, shared, under /usr) and
# checks them with lintian.
set(TRESKEL_MAINTAINER "The Treskel developers <developers@treskel.org>")
set(TRESKEL_HOMEPAGE "https://treskel.org/")

set(TRESKEL_PACKAGE_tool treskel)
set(TRESKEL_PACKAGE_editor treskel-editor)
set(TRESKEL_PACKAGE_runtime libtreskel${TRESKEL_SOVERSION})
set(TRESKEL_PACKAGE_dev libtreskel-dev)
set(TRESKEL_COMPONENTS tool dev)
if(TRESKEL_GUI)
    list(APPEND TRESKEL_COMPONENTS editor)
endif()
if(BUILD_SHARED_LIBS)
    list(APPEND TRESKEL_COMPONENTS runtime)
endif()

# The changelog, compressed once, and the copyright file, in the documentation of each package.
set(TRESKEL_CHANGELOG ${PROJECT_BINARY_DIR}/changelog.gz)
add_custom_command(OUTPUT ${TRESKEL_CHANGELOG}
                   COMMAND gzip -9 -n -c ${PROJECT_SOURCE_DIR}/packaging/changelog >
                           ${TRESKEL_CHANGELOG}
                   DEPENDS ${PROJECT_SOURCE_DIR}/packaging/changelog)
add_custom_target(changelog ALL DEPENDS ${TRESKEL_CHANGELOG})
foreach(component IN LISTS TRESKEL_COMPONENTS)
    install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright ${TRESKEL_CHANGELOG}
            DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${TRESKEL_PACKAGE_${component}}
            COMPONENT ${component})
endforeach()

set(CPACK_PACKAGE_NAME treskel)
set(CPACK_PACKAGE_VENDOR "The Treskel developers")
set(CPACK_PACKAGE_CONTACT "${TRESKEL_MAINTAINER}")
# Each component's description starts with its own synopsis. CPack puts a summary line of the
# project before it unless the summary is its own default: set it to that default.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${CMAKE_PROJECT_NAME} built using CMake")
set(CPACK_STRIP_FILES ON)
set(CPACK_COMPONENTS_ALL ${TRESKEL_COMPONENTS})
set(CPACK_DEB_COMPONENT_INSTALL ON)

set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TRESKEL_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${TRESKEL_HOMEPAGE}")
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The programs need the shared library, which belongs to a package of this build, not to one
# installed: dpkg-shlibdeps finds it in the build tree and skips it, and the component
# dependencies below make the packages depend on it.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${PROJECT_BINARY_DIR}/lib)
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")

set(CPACK_DEBIAN_TOOL_PACKAGE_NAME ${TRESKEL_PACKAGE_tool})
set(CPACK_DEBIAN_TOOL_PACKAGE_SECTION text)
set(CPACK_COMPONENT_TOOL_DESCRIPTION
    "read, write and edit XML documents by path
The treskel command reads, writes, lists and edits the elements and attributes
of XML files by path (/Family/My/Child[1]/@Age), from a shell or a script.
A file it edits changes only where it was edited. It comes with its manual
page and bash completion.")

set(CPACK_DEBIAN_EDITOR_PACKAGE_NAME ${TRESKEL_PACKAGE_editor})
set(CPACK_DEBIAN_EDITOR_PACKAGE_SECTION editors)
set(CPACK_COMPONENT_EDITOR_DESCRIPTION
    "XML editor that works by path
TreskelEditor shows an XML document as a tree of path items beside its
source: go to or create a node by typing its path, set values, insert,
rename, move and copy nodes, with undo, and save the file changed only where
it was edited. TreskelDemo shows the library writing and reading a sample
document.")

set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME ${TRESKEL_PACKAGE_runtime})
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION libs)
set(CPACK_COMPONENT_RUNTIME_DESCRIPTION
    "C++ library to read, write and edit XML by path
Treskel addresses any element or attribute of an XML document with a short
path, creates what is missing when a value is written, and saves a file
changed only where it was edited. This package holds the shared library.")

set(CPACK_DEBIAN_DEV_PACKAGE_NAME ${TRESKEL_PACKAGE_dev})
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS "libpugixml-dev")
set(CPACK_COMPONENT_DEV_DESCRIPTION
    "C++ library to read, write and edit XML by path (development files)
Treskel addresses any element or attribute of an XML document with a short
path, creates what is missing when a value is written, and saves a file
changed only where it was edited. This package holds the headers and the
files find_package(treskel) and pkg-config read.")
if(BUILD_SHARED_LIBS)
    # The library's package activates the ldconfig trigger instead of running ldconfig.
    set(CPACK_TRESKEL_RUNTIME_PACKAGE ${TRESKEL_PACKAGE_runtime})
    set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/LdconfigTrigger.cmake)
    set(CPACK_COMPONENT_TOOL_DEPENDS runtime)
    set(CPACK_COMPONENT_EDITOR_DEPENDS runtime)
    set(CPACK_COMPONENT_DEV_DEPENDS runtime)
endif()

include(CPack)
