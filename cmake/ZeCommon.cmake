# Flags shared by every target of the project.
# Designated initialisers that leave fields at their defaults are how host types are declared.
add_compile_options(-Wall -Wextra -Wno-missing-field-initializers)
if(ZE_WARNINGS_AS_ERRORS)
    add_compile_options(-Werror)
endif()
if(ZE_TSAN)
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
endif()
if(ZE_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
endif()

# ze_add_test(NAME SOURCES... [LIBS ...]): one GoogleTest executable, registered with CTest.
function(ze_add_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
    target_compile_definitions(${name} PRIVATE
        ZE_TEST_BUILD_DIR="${CMAKE_BINARY_DIR}"
        ZE_TEST_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
        ZE_TEST_IMPORT_DIR="${ZE_IMPORT_DIR}")
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT "ZE_IMPORT_PATH=${ZE_IMPORT_DIR}")
endfunction()
include(GoogleTest)
