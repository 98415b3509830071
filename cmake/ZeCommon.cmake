# Flags shared by every target of the project.
# Designated initialisers that leave fields at their defaults are how host types are declared.
add_compile_options(-Wall -Wextra -Wno-missing-field-initializers)
# Calls within one shared library go straight to the function (and may be inlined) instead of
# through the symbol table: the libraries do not rely on a symbol being replaced at load time.
add_compile_options(-fno-semantic-interposition)
# Host libraries register their types when they load, and programs link the ones whose types they
# use without calling into them by name: keep every listed library as a dependency, in every
# configuration (some toolchains drop libraries nothing references).
add_link_options("LINKER:--no-as-needed")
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
# With libFuzzer every library and tool a fuzz target links carries coverage instrumentation, so
# the fuzzer steers by the code it explores and not only by its harness. The fuzz targets add the
# libFuzzer driver itself (ze_add_fuzzer).
# The fuzz build also keeps the limits of what one input may make small (see where the
# definition is tested), so that an input the product would accept stays within the fuzzer's time
# limit per input under sanitizers and coverage.
if(ZE_LIBFUZZER)
    add_compile_options(-fsanitize=fuzzer-no-link)
    add_compile_definitions(FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION)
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
    # Every parameterised suite names its cases itself; the printed parameter (bytes, for a row
    # of a table) would only be glued after that name.
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
        PROPERTIES ENVIRONMENT "ZE_IMPORT_PATH=${ZE_IMPORT_DIR}")
endfunction()
include(GoogleTest)

# ze_refuse_undefined_symbols(TARGET): a plugin must resolve everything against the libraries it
# links. (Not with clang's sanitizers: their run-time comes with the executable, not the plugin.)
function(ze_refuse_undefined_symbols target)
    if(NOT ((ZE_SANITIZE OR ZE_TSAN) AND CMAKE_CXX_COMPILER_ID MATCHES "Clang"))
        target_link_options(${target} PRIVATE -Wl,--no-undefined)
    endif()
endfunction()

# ze_add_module_plugin(TARGET MODULE_DIR <dir below the import dir> SOURCES ... [LIBS ...]
#                      [DEKDIR <file>]): a module's plugin library placed beside a copy of the
# module's dekdir (DEKDIR, by default the dekdir of the current source folder), where the engine's
# import-path search finds both.
function(ze_add_module_plugin)
    cmake_parse_arguments(ARG "" "TARGET;MODULE_DIR;DEKDIR" "SOURCES;LIBS" ${ARGN})
    foreach(required TARGET MODULE_DIR SOURCES)
        if(NOT ARG_${required})
            message(FATAL_ERROR "ze_add_module_plugin: ${required} is required")
        endif()
    endforeach()
    if(NOT ARG_DEKDIR)
        set(ARG_DEKDIR ${CMAKE_CURRENT_SOURCE_DIR}/dekdir)
    endif()
    if(NOT EXISTS ${ARG_DEKDIR})
        message(FATAL_ERROR "ze_add_module_plugin(${ARG_TARGET}): the module definition file ${ARG_DEKDIR} is missing")
    endif()
    set(out ${ZE_IMPORT_DIR}/${ARG_MODULE_DIR})
    add_library(${ARG_TARGET} SHARED ${ARG_SOURCES})
    set_target_properties(${ARG_TARGET} PROPERTIES
        LIBRARY_OUTPUT_DIRECTORY ${out}
        CXX_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN ON)
    target_link_libraries(${ARG_TARGET} PRIVATE ${ARG_LIBS})
    ze_refuse_undefined_symbols(${ARG_TARGET})
    add_custom_command(OUTPUT ${out}/dekdir
        COMMAND ${CMAKE_COMMAND} -E copy_if_different ${ARG_DEKDIR} ${out}/dekdir
        DEPENDS ${ARG_DEKDIR}
        COMMENT "Placing the dekdir of ${ARG_MODULE_DIR} beside its plugin")
    add_custom_target(${ARG_TARGET}_dekdir ALL DEPENDS ${out}/dekdir)
    add_dependencies(${ARG_TARGET} ${ARG_TARGET}_dekdir)
endfunction()
