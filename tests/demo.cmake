# The demo's screen, end to end: examples/demo.kls is built and run headless
# with a scripted walk, and its screenshot must equal the golden picture.
#
# tests/demo/walk.input holds the right arrow from tick 2 to 54, then the up
# arrow. The hero takes one step (4 pixels) per tick, 8 steps per tile, and
# is given its next tile on the tick it reaches the last one, so it walks on
# without a stop: 7 tiles right along the bottom corridor from (1, 1) to
# (8, 1), picking up the coin at (5, 1), then up the column, picking up the
# coin at (8, 3). The screenshot of a run of 80 ticks is the screen composed
# on tick 79: the hero 6 steps above (8, 3), at pixel (256, 120), facing up
# in its second walking phase; two coin slots in the sky filled in gold. The
# run ends with the return code 2, the coins collected.
if(NOT TARGET kolvo OR NOT TARGET kolvo-build)
  return()
endif()

add_executable(png_compare ${CMAKE_SOURCE_DIR}/tests/demo/png_compare.cpp)
target_link_libraries(png_compare PRIVATE PNG::PNG)

add_test(NAME demo.walk_screen
  COMMAND ${CMAKE_COMMAND}
    -DBUILDER=$<TARGET_FILE:kolvo-build> -DRUNTIME=$<TARGET_FILE:kolvo>
    -DCOMPARE=$<TARGET_FILE:png_compare>
    -DSOURCE=${CMAKE_SOURCE_DIR}/examples/demo.kls
    -DINPUT=${CMAKE_SOURCE_DIR}/tests/demo/walk.input -DTICKS=80 -DEXIT_CODE=2
    -DGOLDEN=${CMAKE_SOURCE_DIR}/tests/demo/walk_golden.png
    -DWORK=${CMAKE_BINARY_DIR}/demo
    -P ${CMAKE_SOURCE_DIR}/tests/demo/screen_check.cmake)

# The same walk with a game pad's stick gives the same screen.
add_test(NAME demo.walk_screen_stick
  COMMAND ${CMAKE_COMMAND}
    -DBUILDER=$<TARGET_FILE:kolvo-build> -DRUNTIME=$<TARGET_FILE:kolvo>
    -DCOMPARE=$<TARGET_FILE:png_compare>
    -DSOURCE=${CMAKE_SOURCE_DIR}/examples/demo.kls
    -DINPUT=${CMAKE_SOURCE_DIR}/tests/demo/walk_stick.input -DTICKS=80 -DEXIT_CODE=2
    -DGOLDEN=${CMAKE_SOURCE_DIR}/tests/demo/walk_golden.png
    -DWORK=${CMAKE_BINARY_DIR}/demo_stick
    -P ${CMAKE_SOURCE_DIR}/tests/demo/screen_check.cmake)
