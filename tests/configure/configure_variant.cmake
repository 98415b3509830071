# cmake -DCASE=<case> -DSOURCE_DIR=... -DWORK_DIR=... -DGENERATOR=... -DC_COMPILER=... -DCXX_COMPILER=...
#       -P configure_variant.cmake
# Copies the source tree (without its build trees) to WORK_DIR/src, takes away the part CASE names,
# configures the copy and passes only when the configure fails with the message that names it.
cmake_minimum_required(VERSION 3.25)

set(src ${WORK_DIR}/src)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${src})
file(GLOB entries LIST_DIRECTORIES true RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*)
foreach(entry IN LISTS entries)
    if(NOT entry MATCHES "^(build.*|\\.git|out)$")
        file(COPY ${SOURCE_DIR}/${entry} DESTINATION ${src})
    endif()
endforeach()

# Each case: what it takes away, and the message the configure must fail with.
if(CASE STREQUAL "dekc_area_removed")
    file(REMOVE_RECURSE ${src}/host/tools/dekc)
    set(expected "Area host/tools/dekc is missing: [^\n]*/host/tools/dekc/CMakeLists.txt does not exist")
elseif(CASE STREQUAL "dekc_not_in_areas")
    file(READ ${src}/CMakeLists.txt text)
    string(REPLACE " host/tools/dekc\n" "\n" edited "${text}")
    if(edited STREQUAL text)
        message(FATAL_ERROR "${CASE}: the root CMakeLists.txt no longer lists host/tools/dekc as written here")
    endif()
    file(WRITE ${src}/CMakeLists.txt "${edited}")
    set(expected "Compiling the documents needs dekc, which is not defined")
elseif(CASE STREQUAL "document_missing")
    file(APPEND ${src}/documents/base/documents.txt "Nonexistent\n")
    set(expected "documents/base/documents.txt lists Nonexistent, but its source [^\n]*/Nonexistent.dek does not exist")
elseif(CASE STREQUAL "document_list_missing")
    file(REMOVE ${src}/documents/base/documents.txt)
    set(expected "Document group base: documents/base/documents.txt, the list of its documents, is missing")
else()
    message(FATAL_ERROR "unknown case ${CASE}")
endif()

execute_process(
    COMMAND ${CMAKE_COMMAND} -S ${src} -B ${WORK_DIR}/build -G ${GENERATOR}
            -DCMAKE_C_COMPILER=${C_COMPILER} -DCMAKE_CXX_COMPILER=${CXX_COMPILER} -DZE_BUILD_BENCHMARKS=OFF
    RESULT_VARIABLE result
    OUTPUT_VARIABLE output
    ERROR_VARIABLE errors)
if(result EQUAL 0)
    message(FATAL_ERROR "${CASE}: the configure succeeded; it must fail with \"${expected}\"\n${output}")
endif()
# CMake wraps long messages: compare with the lines joined.
string(REGEX REPLACE "\n +" " " joined "${errors}")
if(NOT joined MATCHES "CMake Error" OR NOT joined MATCHES "${expected}")
    message(FATAL_ERROR "${CASE}: the configure failed without saying \"${expected}\":\n${errors}")
endif()
file(REMOVE_RECURSE ${WORK_DIR})
message(STATUS "${CASE}: the configure failed as it must")
