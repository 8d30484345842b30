# SPDX-License-Identifier: MIT
# Builds and runs a program outside the project every way it can use the library:
#   cmake -DSOURCE_DIR=<repository> -DBUILD_DIR=<its build> -DWORK_DIR=<scratch>
#         -DCXX=<C++ compiler> -DVERSION=<project version> [-DNM=<nm>] -P check.cmake
# 1. add_subdirectory of the repository root, as a shared library, with the command-line tool;
# 2. find_package after cmake --install, of BUILD_DIR's library and of that shared one, which
#    exports only what the public headers declare, and whose installed tool starts from
#    wherever the prefix lies;
# 3. a plain compiler command with the flags pkg-config gives, for both installs;
# 4. the library example of README.md, exactly as written there, the same way.
function(run)
    execute_process(COMMAND ${ARGV} RESULT_VARIABLE result OUTPUT_VARIABLE output
                    ERROR_VARIABLE output)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "${ARGV} failed:\n${output}")
    endif()
endfunction()

set(consumer ${SOURCE_DIR}/tests/consumer)
file(REMOVE_RECURSE ${WORK_DIR})
find_program(PKG_CONFIG pkg-config REQUIRED)

# 1. add_subdirectory, building the library shared: its SONAME carries the major and minor
#    version while the major version is 0.
run(${CMAKE_COMMAND} -S ${consumer} -B ${WORK_DIR}/subdir -DTRESKEL_SOURCE_DIR=${SOURCE_DIR}
    -DBUILD_SHARED_LIBS=ON -DTRESKEL_BUILD_PROGRAMS=ON -DTRESKEL_GUI=OFF)
run(${CMAKE_COMMAND} --build ${WORK_DIR}/subdir)
run(${WORK_DIR}/subdir/consumer)
string(REGEX MATCH "^[0-9]+\\.[0-9]+" major_minor ${VERSION})
execute_process(COMMAND readelf -d ${WORK_DIR}/subdir/consumer OUTPUT_VARIABLE dynamic)
if(NOT dynamic MATCHES "NEEDED[^\n]*\\[libtreskel\\.so\\.${major_minor}\\]")
    message(FATAL_ERROR "the consumer does not need libtreskel.so.${major_minor}:\n${dynamic}")
endif()

# 2. find_package after cmake --install. The shared library carries pugixml and the thread
#    library itself, so its package must not look for them.
set(static ${WORK_DIR}/static)
set(shared ${WORK_DIR}/shared)
run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${static})
run(${CMAKE_COMMAND} --install ${WORK_DIR}/subdir --prefix ${shared})
file(GLOB_RECURSE library ${shared}/*/libtreskel.so)
run(${CMAKE_COMMAND} -DLIBRARY=${library} -DHEADERS=${SOURCE_DIR}/lib/include/treskel -DNM=${NM}
    -P ${consumer}/exports.cmake)
# The tool finds the library through its run path, relative to itself: also once moved.
foreach(prefix ${shared} ${shared}-moved)
    if(NOT EXISTS ${prefix})
        file(RENAME ${shared} ${prefix})
    endif()
    run(${CMAKE_COMMAND} -E env --unset=LD_LIBRARY_PATH ${prefix}/bin/treskel --version)
endforeach()
file(RENAME ${shared}-moved ${shared})
run(${CMAKE_COMMAND} -S ${consumer} -B ${WORK_DIR}/found-static -DCMAKE_PREFIX_PATH=${static})
run(${CMAKE_COMMAND} -S ${consumer} -B ${WORK_DIR}/found-shared -DCMAKE_PREFIX_PATH=${shared}
    -DCMAKE_DISABLE_FIND_PACKAGE_pugixml=TRUE -DCMAKE_DISABLE_FIND_PACKAGE_Threads=TRUE)
foreach(build found-static found-shared)
    run(${CMAKE_COMMAND} --build ${WORK_DIR}/${build})
    run(${WORK_DIR}/${build}/consumer)
endforeach()

# 3. and 4. The compiler with pkg-config's flags, run where the sample document is.
file(READ ${SOURCE_DIR}/README.md readme)
set(marker "<!-- compiled and run by tests/consumer/check.cmake -->\n```cpp\n")
string(FIND "${readme}" "${marker}" begin)
if(begin EQUAL -1)
    message(FATAL_ERROR "README.md has no block after \"${marker}\"")
endif()
string(LENGTH "${marker}" length)
math(EXPR begin "${begin} + ${length}")
string(SUBSTRING "${readme}" ${begin} -1 example)
string(FIND "${example}" "```" end)
string(SUBSTRING "${example}" 0 ${end} example)
file(WRITE ${WORK_DIR}/readme/example.cpp "${example}")

foreach(prefix ${shared} ${static})
    file(GLOB_RECURSE pc_file ${prefix}/*/treskel.pc)
    get_filename_component(pc_dir "${pc_file}" DIRECTORY)
    set(pkg_config ${CMAKE_COMMAND} -E env PKG_CONFIG_PATH=${pc_dir} ${PKG_CONFIG} treskel)
    execute_process(COMMAND ${pkg_config} --cflags --libs OUTPUT_VARIABLE flags
                    OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    execute_process(COMMAND ${pkg_config} --variable=libdir OUTPUT_VARIABLE libdir
                    OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    separate_arguments(flags UNIX_COMMAND "${flags}")
    get_filename_component(name ${prefix} NAME)
    run(${CXX} -std=c++20 ${consumer}/main.cpp ${flags} -o ${WORK_DIR}/pkg-config-${name})
    run(${CMAKE_COMMAND} -E env LD_LIBRARY_PATH=${libdir} ${WORK_DIR}/pkg-config-${name})
endforeach()

# The example of README.md, with the static library's flags, on a copy of the sample document.
run(${CXX} -std=c++20 ${WORK_DIR}/readme/example.cpp ${flags} -o ${WORK_DIR}/readme/example)
file(COPY ${SOURCE_DIR}/examples/family.xml DESTINATION ${WORK_DIR}/readme)
run(${CMAKE_COMMAND} -E chdir ${WORK_DIR}/readme ${WORK_DIR}/readme/example)
