# The document compiler's back end: type database, code generator, compileDocument(). Object
# libraries, like the front end, so that dekc and the engine link the same code.
#   ze_dek_compile    the generator; needs hostTypeDatabase(), which ze_dek_hosttypes defines
#   ze_dek_hosttypes  the host meta-objects as the type database (needs Ze6Dek and Ze6Core)
add_library(ze_dek_compile OBJECT
    ${CMAKE_CURRENT_LIST_DIR}/src/compile.cpp
    ${CMAKE_CURRENT_LIST_DIR}/src/typedatabase.cpp)
target_include_directories(ze_dek_compile PUBLIC ${CMAKE_CURRENT_LIST_DIR}/include)
# Ze6Core: the file reader.
target_link_libraries(ze_dek_compile PUBLIC ze_dek_frontend ze_dek_unit Ze6Core)

add_library(ze_dek_hosttypes OBJECT ${CMAKE_CURRENT_LIST_DIR}/src/hosttypes.cpp)
target_include_directories(ze_dek_hosttypes PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/include
    ${CMAKE_SOURCE_DIR}/host/dek/include
    $<TARGET_PROPERTY:Ze6Core,INTERFACE_INCLUDE_DIRECTORIES>)
