# Builds SOURCE into an executable, copies it into folders of its own and
# checks how each copy runs: headless everywhere, with a window where it can
# find MODULE (beside it, or in ../lib/kolvo), and with 252 and a message
# where KOLVO_DESKTOP_MODULE leaves it without one.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/alone ${WORK}/beside ${WORK}/tree/bin ${WORK}/tree/lib/kolvo)
execute_process(COMMAND ${BUILDER} ${SOURCE} -o ${WORK}/program RESULT_VARIABLE built)
if(NOT built EQUAL 0)
  message(FATAL_ERROR "kolvo-build failed: ${built}")
endif()
foreach(folder alone beside tree/bin)
  file(COPY ${WORK}/program DESTINATION ${WORK}/${folder})
endforeach()
if(MODULE)
  file(COPY ${MODULE} DESTINATION ${WORK}/beside)
  file(COPY ${MODULE} DESTINATION ${WORK}/tree/lib/kolvo)
endif()

# run(NAME EXPECTED_EXIT STDERR_REGEX ENV... -- PROGRAM)
function(run name expect pattern)
  cmake_parse_arguments(RUN "" "PROGRAM" "ENV" ${ARGN})
  execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=KOLVO_OPTIONS ${RUN_ENV} ${RUN_PROGRAM}
    RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT "${result}" STREQUAL "${expect}")
    message(FATAL_ERROR "${name}: exit ${result}, expected ${expect}\nstdout: ${out}\nstderr: ${err}")
  endif()
  if(NOT out MATCHES "Hello from Kolvo" AND expect EQUAL 0)
    message(FATAL_ERROR "${name}: the program did not run\nstdout: ${out}\nstderr: ${err}")
  endif()
  if(NOT "${pattern}" STREQUAL "" AND NOT err MATCHES "${pattern}")
    message(FATAL_ERROR "${name}: standard error does not match '${pattern}'\nstderr: ${err}")
  endif()
  message(STATUS "${name}: exit ${result} as expected")
endfunction()

# No module anywhere the search may look: headless still runs.
run(alone_headless 0 "" PROGRAM ${WORK}/alone/program
  ENV KOLVO_OPTIONS=--headless KOLVO_DESKTOP_MODULE=)
run(alone_window 252 "libkolvo_desktop.so.*beside the program.*--headless" PROGRAM ${WORK}/alone/program
  ENV QT_QPA_PLATFORM=offscreen KOLVO_DESKTOP_MODULE=)
run(named_missing 252 "/nonexistent/libkolvo_desktop.so: not there" PROGRAM ${WORK}/alone/program
  ENV QT_QPA_PLATFORM=offscreen KOLVO_DESKTOP_MODULE=/nonexistent/libkolvo_desktop.so)
if(MODULE)
  run(beside_window 0 "" PROGRAM ${WORK}/beside/program ENV QT_QPA_PLATFORM=offscreen)
  run(lib_folder_window 0 "" PROGRAM ${WORK}/tree/bin/program ENV QT_QPA_PLATFORM=offscreen)
  run(named_window 0 "" PROGRAM ${WORK}/alone/program
    ENV QT_QPA_PLATFORM=offscreen KOLVO_DESKTOP_MODULE=${WORK}/beside/libkolvo_desktop.so)
endif()
