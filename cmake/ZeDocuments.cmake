# ze_compile_ostel_documents(TARGET "NAMES" OUT_VAR)
# Compiles each named document of imports/ZeTavo/Controls/Ostel/ with dekc into
# ${CMAKE_BINARY_DIR}/documents/<group>/<Name>.cpp and adds the sources to TARGET. A document's
# group is the folder documents/<group>/ whose documents.txt lists it; an optional
# documents/<group>/<Name>.notes holds its compile notes. OUT_VAR receives the names compiled,
# in the order given.
function(ze_compile_ostel_documents target names out_var)
    set(source_dir ${CMAKE_SOURCE_DIR}/imports/ZeTavo/Controls/Ostel)
    file(GLOB group_lists ${CMAKE_SOURCE_DIR}/documents/*/documents.txt)
    set(group_of_names "")
    foreach(list_file IN LISTS group_lists)
        get_filename_component(group_dir ${list_file} DIRECTORY)
        get_filename_component(group ${group_dir} NAME)
        file(STRINGS ${list_file} listed REGEX "^[A-Za-z]+$")
        foreach(n IN LISTS listed)
            set(group_${n} ${group})
        endforeach()
    endforeach()

    # The implementation modules dekc reads types from must be built first.
    set(tool_deps dekc)
    foreach(plugin zetavocontrolsimplplugin)
        if(TARGET ${plugin})
            list(APPEND tool_deps ${plugin})
        endif()
    endforeach()

    set(compiled "")
    foreach(name IN LISTS names)
        if(NOT DEFINED group_${name})
            message(WARNING "document ${name} is in no documents/<group>/documents.txt; not compiled")
            continue()
        endif()
        set(group ${group_${name}})
        set(dek ${source_dir}/${name}.dek)
        if(NOT EXISTS ${dek})
            message(WARNING "document ${name}: ${dek} does not exist; not compiled")
            continue()
        endif()
        set(out ${CMAKE_BINARY_DIR}/documents/${group}/${name}.cpp)
        set(deps ${dek} ${tool_deps})
        set(notes ${CMAKE_SOURCE_DIR}/documents/${group}/${name}.notes)
        set(notes_args "")
        if(EXISTS ${notes})
            list(APPEND deps ${notes})
            set(notes_args --notes ${notes})
        endif()
        # A notes file added later must reach the build: configure again when the folder changes.
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/documents/${group})
        # Documents name each other as types: a change of any of them may change this one's unit.
        file(GLOB sibling_documents ${source_dir}/*.dek)
        add_custom_command(OUTPUT ${out}
            COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/documents/${group}
            COMMAND ${CMAKE_COMMAND} -E env ZE_IMPORT_PATH=${ZE_IMPORT_DIR}
                    $<TARGET_FILE:dekc> --import-path ${ZE_IMPORT_DIR} --cpp ${out} --name ${name}
                    ${notes_args} ${dek}
            DEPENDS ${deps} ${sibling_documents}
            COMMENT "Compiling document ${name}"
            VERBATIM)
        target_sources(${target} PRIVATE ${out})
        list(APPEND compiled ${name})
    endforeach()
    set(${out_var} ${compiled} PARENT_SCOPE)
endfunction()
