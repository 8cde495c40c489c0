# Runs COMMAND (words separated by "|") and checks its exit code against
# EXPECT and, when given, its standard error against the regular expression
# STDERR_MATCH, or that it is empty (STDERR_EMPTY).
string(REPLACE "|" ";" command "${COMMAND}")
execute_process(COMMAND ${command}
  RESULT_VARIABLE result
  OUTPUT_VARIABLE out
  ERROR_VARIABLE err)
if(NOT "${result}" STREQUAL "${EXPECT}")
  message(FATAL_ERROR "exit code ${result}, expected ${EXPECT}\ncommand: ${command}\nstdout: ${out}\nstderr: ${err}")
endif()
if(DEFINED STDERR_MATCH AND NOT err MATCHES "${STDERR_MATCH}")
  message(FATAL_ERROR "standard error does not match '${STDERR_MATCH}'\nstderr: ${err}")
endif()
if(DEFINED STDERR_EMPTY AND NOT err STREQUAL "")
  message(FATAL_ERROR "standard error should be empty\nstderr: ${err}")
endif()
message(STATUS "exit code ${result} as expected")
