# The small examples end to end: what each prints, shows or keeps, headless.
if(NOT TARGET kolvo OR NOT TARGET kolvo-build OR NOT TARGET png_compare)
  return()
endif()
set(KOLVO_EXAMPLE_DATA ${CMAKE_SOURCE_DIR}/tests/examples)

# What an example prints, run headless: EXAMPLE|RUN, whose input script is
# tests/examples/RUN.input (when there is one) and expected output RUN.out.
# table.kls prints the multiplication table right-aligned in columns;
# counter.kls counts the clicks of its button until Close, or until its
# window is closed.
foreach(case table|table counter|counter counter|counter_closed)
  string(REPLACE "|" ";" parts ${case})
  list(GET parts 0 example)
  list(GET parts 1 run)
  set(script "")
  if(EXISTS ${KOLVO_EXAMPLE_DATA}/${run}.input)
    set(script "--input '${KOLVO_EXAMPLE_DATA}/${run}.input'")
  endif()
  add_test(NAME example_${run}_prints
    COMMAND bash -c "'$<TARGET_FILE:kolvo-build>' '${CMAKE_SOURCE_DIR}/examples/${example}.kls' -c '${CMAKE_BINARY_DIR}/examples/${run}_run.klv' && timeout 60 '$<TARGET_FILE:kolvo>' --headless --ticks 400 ${script} '${CMAKE_BINARY_DIR}/examples/${run}_run.klv' | cmp - '${KOLVO_EXAMPLE_DATA}/${run}.out'")
endforeach()

# catch.kls: the hero walks five tiles right and four up onto the coin, which
# jumps elsewhere; Esc ends with one coin caught as the return code.
# paint.kls: a yellow stroke of two segments, a right click, a red stroke.
foreach(example catch paint)
  if(example STREQUAL catch)
    set(example_exit 1)
  else()
    set(example_exit 0)
  endif()
  add_test(NAME example_${example}_screen
    COMMAND ${CMAKE_COMMAND}
      -DBUILDER=$<TARGET_FILE:kolvo-build> -DRUNTIME=$<TARGET_FILE:kolvo>
      -DCOMPARE=$<TARGET_FILE:png_compare>
      -DSOURCE=${CMAKE_SOURCE_DIR}/examples/${example}.kls
      -DINPUT=${KOLVO_EXAMPLE_DATA}/${example}.input -DTICKS=200 -DEXIT_CODE=${example_exit}
      -DGOLDEN=${KOLVO_EXAMPLE_DATA}/${example}_golden.png
      -DWORK=${CMAKE_BINARY_DIR}/example_${example}
      -P ${CMAKE_SOURCE_DIR}/tests/demo/screen_check.cmake)
endforeach()

# scores.kls keeps its table in a file between runs and asks each name.
add_test(NAME example_scores_keeps_the_best
  COMMAND bash ${KOLVO_EXAMPLE_DATA}/scores_check.sh $<TARGET_FILE:kolvo-build> $<TARGET_FILE:kolvo>
    ${CMAKE_BINARY_DIR}/example_scores)

# paint.kls prints its drawing when P is pressed: one page, the drawing layer
# scaled onto it.
add_test(NAME example_paint_prints_its_drawing
  COMMAND bash -c "set -e; rm -f '${CMAKE_BINARY_DIR}/example_paint/page.png'; mkdir -p '${CMAKE_BINARY_DIR}/example_paint'; '$<TARGET_FILE:kolvo-build>' '${CMAKE_SOURCE_DIR}/examples/paint.kls' -c '${CMAKE_BINARY_DIR}/example_paint/print.klv'; '$<TARGET_FILE:kolvo>' --headless --ticks 200 --input '${KOLVO_EXAMPLE_DATA}/paint_print.input' --print-to '${CMAKE_BINARY_DIR}/example_paint/page.png' --print-page 600x400 '${CMAKE_BINARY_DIR}/example_paint/print.klv'; '$<TARGET_FILE:png_compare>' '${CMAKE_BINARY_DIR}/example_paint/page.png' '${KOLVO_EXAMPLE_DATA}/paint_page_golden.png'")
