# The document compiler's back end: type database interface, code generator, compileDocument().
# An object library, like the front end, so that dekc and the engine link the same code. It knows
# the host's types only through the TypeDatabase its caller gives it (the engine implements the
# host's own, zDekHostTypes()).
add_library(ze_dek_compile OBJECT
    ${CMAKE_CURRENT_LIST_DIR}/src/compile.cpp
    ${CMAKE_CURRENT_LIST_DIR}/src/typedatabase.cpp)
target_include_directories(ze_dek_compile PUBLIC ${CMAKE_CURRENT_LIST_DIR}/include)
# Ze6Core: the file reader.
target_link_libraries(ze_dek_compile PUBLIC ze_dek_frontend ze_dek_unit Ze6Core)
