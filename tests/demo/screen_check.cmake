# One screen check of a program, run with cmake -P:
#   -DBUILDER=kolvo-build -DRUNTIME=kolvo -DCOMPARE=png_compare
#   -DSOURCE=program.kls -DINPUT=script.input -DTICKS=n -DEXIT_CODE=code
#   -DGOLDEN=golden.png -DWORK=dir
# Builds the program, runs it headless with the input script for TICKS ticks
# (after which the window is closed; the run must end with EXIT_CODE) and
# compares the screenshot with the golden picture, pixel for pixel. On a difference WORK holds the screenshot and a picture of the
# differing pixels.
foreach(var BUILDER RUNTIME COMPARE SOURCE INPUT TICKS EXIT_CODE GOLDEN WORK)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "screen_check: -D${var}=... is missing")
  endif()
endforeach()
get_filename_component(name ${SOURCE} NAME_WE)
get_filename_component(script ${INPUT} NAME_WE)
file(MAKE_DIRECTORY ${WORK})
set(container ${WORK}/${name}.klv)
set(screenshot ${WORK}/${name}_${script}.png)
set(diff ${WORK}/${name}_${script}_diff.png)
file(REMOVE ${container} ${screenshot} ${diff})

execute_process(COMMAND ${BUILDER} ${SOURCE} -c ${container} RESULT_VARIABLE code)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "kolvo-build could not build ${SOURCE} (${code})")
endif()

execute_process(
  COMMAND ${CMAKE_COMMAND} -E env --unset=KOLVO_OPTIONS --unset=KOLVO_LANGUAGE
          ${RUNTIME} --headless --ticks ${TICKS} --input ${INPUT} --screenshot ${screenshot} ${container}
  RESULT_VARIABLE code)
if(NOT code STREQUAL EXIT_CODE)
  message(FATAL_ERROR "the run of ${name} with ${INPUT} ended with ${code}, expected ${EXIT_CODE}")
endif()
if(NOT EXISTS ${screenshot})
  message(FATAL_ERROR "the run of ${name} wrote no screenshot")
endif()

execute_process(COMMAND ${COMPARE} ${screenshot} ${GOLDEN} ${diff} RESULT_VARIABLE code)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "the screen of ${name} after ${TICKS} ticks of ${INPUT} differs from ${GOLDEN}; "
                      "the screenshot is ${screenshot}")
endif()
message(STATUS "the screen of ${name} after ${TICKS} ticks of ${INPUT} matches ${GOLDEN}")
