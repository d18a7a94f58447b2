# Runs qmllint over a module's files; any warning fails (qmllint 6.4 prints
# warnings and still exits 0 for some of them).
set(files ${FILES})
execute_process(COMMAND "${QMLLINT}" -I "${IMPORTS}" ${files}
  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
message("${out}${err}")
if(NOT result EQUAL 0 OR out MATCHES "Warning|Error" OR err MATCHES "Warning|Error")
  message(FATAL_ERROR "qmllint found problems")
endif()
