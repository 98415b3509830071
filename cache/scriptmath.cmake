# Header-only script arithmetic used by the generated binding code; included by whoever needs it
# before cache/ has a build of its own.
add_library(ze_ostel_scriptmath INTERFACE)
target_include_directories(ze_ostel_scriptmath INTERFACE ${CMAKE_CURRENT_LIST_DIR}/include)
target_compile_features(ze_ostel_scriptmath INTERFACE cxx_std_20)
