# The helpers of the generated binding code (header-only) and the library's own type records
# its binding tables name. Whatever links generated documents links ze_ostel_aot; the records'
# source is compiled into that target.
if(NOT TARGET ze_ostel_scriptmath)
    include(${CMAKE_CURRENT_LIST_DIR}/scriptmath.cmake)
endif()
if(NOT TARGET ze_ostel_aot)
    add_library(ze_ostel_aot INTERFACE)
    target_sources(ze_ostel_aot INTERFACE ${CMAKE_CURRENT_LIST_DIR}/aotrecords.cpp)
    target_link_libraries(ze_ostel_aot INTERFACE ze_ostel_scriptmath Ze6Dek Ze6Core)
    # The script arithmetic relies on IEEE rules (NaN, signed zeros): never with fast-math.
    target_compile_options(ze_ostel_aot INTERFACE -fno-fast-math)
endif()
