# The module's documents: read once, at the root, from dekdir and the group lists, and compiled
# into the plugin by dekc.
#
#   ZE_OSTEL_SOURCE_DIR       imports/ZeTavo/Controls/Ostel/: dekdir and the document sources
#   ZE_OSTEL_DEKDIR           the module definition file
#   ZE_OSTEL_AOT_NAMES        the names the generated sources spell (handed to dekc), cache/aotnames.txt
#   ZE_OSTEL_DOCUMENTS        every document, in document order (the order of dekdir's type lines)
#   ZE_OSTEL_GROUP_<Name>     the group of each document: the folder documents/<group>/ whose
#                             documents.txt lists it (set by ze_read_ostel_documents)
#
# The lists and dekdir must agree: a group folder without its documents.txt, a line that is not a
# document name, a document listed twice, with no source or no type line in dekdir, or a dekdir type
# no list names, fails the configure rather than leaving the document out of the build.
include_guard(GLOBAL)

set(ZE_OSTEL_SOURCE_DIR ${CMAKE_SOURCE_DIR}/imports/ZeTavo/Controls/Ostel)
set(ZE_OSTEL_DEKDIR ${ZE_OSTEL_SOURCE_DIR}/dekdir)
set(ZE_DOCUMENT_GROUPS_DIR ${CMAKE_SOURCE_DIR}/documents)
set(ZE_OSTEL_AOT_NAMES ${CMAKE_SOURCE_DIR}/cache/aotnames.txt)

# ze_read_ostel_documents(): sets ZE_OSTEL_DOCUMENTS and ZE_OSTEL_GROUP_<Name> in the caller's scope.
function(ze_read_ostel_documents)
    if(NOT EXISTS ${ZE_OSTEL_DEKDIR})
        message(FATAL_ERROR "The module definition file ${ZE_OSTEL_DEKDIR} is missing")
    endif()
    file(STRINGS ${ZE_OSTEL_DEKDIR} dekdir_lines)
    set(order "")
    foreach(line IN LISTS dekdir_lines)
        if(line MATCHES "^(singleton )?[A-Za-z]+ [0-9]+\\.[0-9]+ ([A-Za-z]+)\\.dek$")
            list(APPEND order ${CMAKE_MATCH_2})
        endif()
    endforeach()
    list(REMOVE_DUPLICATES order)

    file(GLOB group_dirs LIST_DIRECTORIES true ${ZE_DOCUMENT_GROUPS_DIR}/*)
    set(list_files "")
    foreach(dir IN LISTS group_dirs)
        if(NOT IS_DIRECTORY ${dir})
            continue()
        endif()
        get_filename_component(group ${dir} NAME)
        set(list_file ${dir}/documents.txt)
        set(where "documents/${group}/documents.txt")
        if(NOT EXISTS ${list_file})
            message(FATAL_ERROR "Document group ${group}: ${where}, the list of its documents, is missing")
        endif()
        list(APPEND list_files ${list_file})
        file(STRINGS ${list_file} lines)
        foreach(line IN LISTS lines)
            string(STRIP "${line}" name)
            if(name STREQUAL "" OR name MATCHES "^#")
                continue()
            endif()
            if(NOT name MATCHES "^[A-Za-z]+$")
                message(FATAL_ERROR "${where}: \"${line}\" is not a document name")
            endif()
            if(DEFINED group_${name})
                message(FATAL_ERROR "${where} lists ${name}, which documents/${group_${name}}/documents.txt lists too")
            endif()
            if(NOT EXISTS ${ZE_OSTEL_SOURCE_DIR}/${name}.dek)
                message(FATAL_ERROR "${where} lists ${name}, but its source ${ZE_OSTEL_SOURCE_DIR}/${name}.dek does not exist")
            endif()
            if(NOT name IN_LIST order)
                message(FATAL_ERROR "${where} lists ${name}, but ${ZE_OSTEL_DEKDIR} declares no type for it")
            endif()
            set(group_${name} ${group})
        endforeach()
    endforeach()
    if(NOT list_files)
        message(FATAL_ERROR "No document lists: ${ZE_DOCUMENT_GROUPS_DIR}/<group>/documents.txt")
    endif()
    foreach(name IN LISTS order)
        if(NOT DEFINED group_${name})
            message(FATAL_ERROR "${ZE_OSTEL_DEKDIR} declares ${name}, but no documents/<group>/documents.txt lists it")
        endif()
        set(ZE_OSTEL_GROUP_${name} ${group_${name}} PARENT_SCOPE)
    endforeach()
    set(ZE_OSTEL_DOCUMENTS ${order} PARENT_SCOPE)
    # A list, dekdir or a notes file added later must reach the build: configure again when they change.
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
        ${ZE_OSTEL_DEKDIR} ${ZE_DOCUMENT_GROUPS_DIR} ${group_dirs} ${list_files})
endfunction()

# ze_compile_ostel_documents(TARGET)
# Compiles every document of ZE_OSTEL_DOCUMENTS with dekc into
# ${CMAKE_BINARY_DIR}/documents/<group>/<Name>.cpp and adds the sources to TARGET. An optional
# documents/<group>/<Name>.notes holds a document's compile notes.
function(ze_compile_ostel_documents target)
    # The implementation modules dekc reads types from must be built before it runs.
    set(tool_deps dekc zetavocontrolsimplplugin zetavocontrolsostelimplplugin)
    file(RELATIVE_PATH here ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
    foreach(tool IN LISTS tool_deps)
        if(NOT TARGET ${tool})
            message(FATAL_ERROR "Compiling the documents needs ${tool}, which is not defined: the area "
                "that defines it must come before ${here} in ZE_AREAS (CMakeLists.txt at the root)")
        endif()
    endforeach()
    if(NOT ZE_OSTEL_DOCUMENTS)
        message(FATAL_ERROR "No documents to compile: ze_read_ostel_documents() has not run")
    endif()
    # Documents name each other as types: a change of any of them may change another one's unit.
    list(TRANSFORM ZE_OSTEL_DOCUMENTS PREPEND ${ZE_OSTEL_SOURCE_DIR}/ OUTPUT_VARIABLE all_sources)
    list(TRANSFORM all_sources APPEND .dek)
    foreach(name IN LISTS ZE_OSTEL_DOCUMENTS)
        set(group ${ZE_OSTEL_GROUP_${name}})
        set(dek ${ZE_OSTEL_SOURCE_DIR}/${name}.dek)
        set(out ${CMAKE_BINARY_DIR}/documents/${group}/${name}.cpp)
        set(deps ${all_sources} ${tool_deps} ${ZE_OSTEL_AOT_NAMES})
        set(notes ${ZE_DOCUMENT_GROUPS_DIR}/${group}/${name}.notes)
        set(notes_args "")
        if(EXISTS ${notes})
            list(APPEND deps ${notes})
            set(notes_args --notes ${notes})
        endif()
        add_custom_command(OUTPUT ${out}
            COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/documents/${group}
            COMMAND ${CMAKE_COMMAND} -E env ZE_IMPORT_PATH=${ZE_IMPORT_DIR}
                    $<TARGET_FILE:dekc> --import-path ${ZE_IMPORT_DIR} --cpp ${out} --name ${name}
                    --target-names ${ZE_OSTEL_AOT_NAMES} ${notes_args} ${dek}
            DEPENDS ${deps}
            COMMENT "Compiling document ${name}"
            VERBATIM)
        target_sources(${target} PRIVATE ${out})
    endforeach()
endfunction()
