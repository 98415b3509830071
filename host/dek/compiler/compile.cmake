# The document compiler's back end: type database, code generator, compileDocument(). An object
# library, like the front end, so that dekc and the engine link the same code.
add_library(ze_dek_compile OBJECT
    ${CMAKE_CURRENT_LIST_DIR}/src/compile.cpp)
target_include_directories(ze_dek_compile PUBLIC ${CMAKE_CURRENT_LIST_DIR}/include)
target_link_libraries(ze_dek_compile PUBLIC ze_dek_frontend ze_dek_unit)
