# Native code generation for compiled documents (dekc and the tests that generate fixtures).
add_library(ze_dek_nativegen OBJECT ${CMAKE_CURRENT_LIST_DIR}/src/nativegen.cpp)
# The names the generated code spells are given by whoever runs it (TargetNames).
target_include_directories(ze_dek_nativegen PUBLIC ${CMAKE_CURRENT_LIST_DIR}/include)
target_link_libraries(ze_dek_nativegen PUBLIC ze_dek_compile)
