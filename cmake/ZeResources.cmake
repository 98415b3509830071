# ze_add_resource_bundle(TARGET <target> BUNDLE <Name> PREFIX <resource dir>
#                        FILES <files...> [COMPRESS <subset of FILES...>] [BASE_DIR <dir>]
#                        [DEFINE_STATIC])
#
# Compiles FILES into the resource bundle <Name> with zrcc at build time (again whenever a file,
# the file list or zrcc changes) and adds the generated source to <target>. Each file is served at
# PREFIX/<file name>, or at PREFIX/<path relative to BASE_DIR> when BASE_DIR is given; PREFIX is an
# absolute resource directory such as ${ZE_OSTEL_RESOURCE_DIR}. Files named in COMPRESS are stored
# zlib-compressed. The generated header <Name>Resources.h declares the arrays, their sizes,
# ze_resource_init_<Name>(), ze_resource_release_<Name>() and the class <Name>Resources; the target
# defines its static <Name>Resources object itself (so the load order is its own), unless
# DEFINE_STATIC asks the generated source to define one. <target> must see <ze/zresource.h>.
# Each bundle is also written as one file, ${ZE_RESOURCE_BLOB_DIR}/<Name>.bin (tree size, names
# size, tree, names, payload), which seeds the resource reader's fuzz target.
include_guard(GLOBAL)
set(ZE_RESOURCE_BLOB_DIR ${CMAKE_BINARY_DIR}/resource-bundles CACHE INTERNAL "Every resource bundle as one file")

function(ze_add_resource_bundle)
    cmake_parse_arguments(ARG "DEFINE_STATIC" "TARGET;BUNDLE;PREFIX;BASE_DIR" "FILES;COMPRESS" ${ARGN})
    foreach(required TARGET BUNDLE PREFIX FILES)
        if(NOT ARG_${required})
            message(FATAL_ERROR "ze_add_resource_bundle: ${required} is required")
        endif()
    endforeach()
    if(NOT ARG_PREFIX MATCHES "^/")
        message(FATAL_ERROR "ze_add_resource_bundle: PREFIX must be an absolute resource path")
    endif()
    string(REGEX REPLACE "/+$" "" prefix "${ARG_PREFIX}")

    set(compressed "")
    foreach(f IN LISTS ARG_COMPRESS)
        get_filename_component(abs "${f}" ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
        list(APPEND compressed "${abs}")
    endforeach()

    set(manifest_text "# resource path\tsource file\tcompress|plain\n")
    set(sources "")
    foreach(f IN LISTS ARG_FILES)
        get_filename_component(abs "${f}" ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
        if(ARG_BASE_DIR)
            get_filename_component(base "${ARG_BASE_DIR}" ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
            file(RELATIVE_PATH name "${base}" "${abs}")
        else()
            get_filename_component(name "${abs}" NAME)
        endif()
        set(mode plain)
        if("${abs}" IN_LIST compressed)
            set(mode compress)
            list(REMOVE_ITEM compressed "${abs}")
        endif()
        string(APPEND manifest_text "${prefix}/${name}\t${abs}\t${mode}\n")
        list(APPEND sources "${abs}")
    endforeach()
    if(compressed)
        message(FATAL_ERROR "ze_add_resource_bundle: COMPRESS names files not in FILES: ${compressed}")
    endif()

    set(out_dir ${CMAKE_CURRENT_BINARY_DIR}/zrcc/${ARG_BUNDLE})
    set(manifest ${out_dir}/${ARG_BUNDLE}.manifest)
    set(out_cpp ${out_dir}/${ARG_BUNDLE}Resources.cpp)
    set(out_h ${out_dir}/${ARG_BUNDLE}Resources.h)
    # Written only when its text changes, so an unchanged list does not re-run zrcc.
    file(GENERATE OUTPUT ${manifest} CONTENT "${manifest_text}")
    set(extra "")
    if(ARG_DEFINE_STATIC)
        set(extra --define-static)
    endif()
    set(blob ${ZE_RESOURCE_BLOB_DIR}/${ARG_BUNDLE}.bin)
    add_custom_command(
        OUTPUT ${out_cpp} ${out_h} ${blob}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${ZE_RESOURCE_BLOB_DIR}
        COMMAND zrcc --bundle ${ARG_BUNDLE} --manifest ${manifest} --output ${out_cpp} --header ${out_h}
                --blob ${blob} ${extra}
        DEPENDS zrcc ${manifest} ${sources}
        COMMENT "Compiling resource bundle ${ARG_BUNDLE}"
        VERBATIM)
    target_sources(${ARG_TARGET} PRIVATE ${out_cpp} ${out_h})
    target_include_directories(${ARG_TARGET} PRIVATE ${out_dir})
endfunction()
