# dekc must exit 1 and name the file, line and column of the unknown property.
execute_process(COMMAND ${DEKC} ${INPUT} RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 1)
    message(FATAL_ERROR "dekc exited with ${rc}, expected 1")
endif()
if(NOT err MATCHES "UnknownProperty.dek:5:5: unknown property 'colour'")
    message(FATAL_ERROR "unexpected message: ${err}")
endif()
