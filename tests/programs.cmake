# End-to-end programs: each tests/programs/NAME.kls is built with kolvo-build
# and run with kolvo --headless; its output and exit code are compared with
# NAME.out and NAME.code. The examples must at least build.
if(TARGET kolvo AND TARGET kolvo-build)
  file(GLOB KOLVO_TEST_PROGRAMS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/programs/*.kls)
  foreach(program ${KOLVO_TEST_PROGRAMS})
    get_filename_component(program_name ${program} NAME_WE)
    add_test(NAME program_${program_name}
      COMMAND bash ${CMAKE_SOURCE_DIR}/tests/programs/run_program.sh
        $<TARGET_FILE:kolvo-build> $<TARGET_FILE:kolvo> ${program} ${CMAKE_BINARY_DIR}/programs)
  endforeach()
endif()
if(TARGET kolvo-build)
  file(GLOB KOLVO_EXAMPLES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/examples/*.kls)
  foreach(example ${KOLVO_EXAMPLES})
    get_filename_component(example_name ${example} NAME_WE)
    add_test(NAME example_${example_name}_builds
      COMMAND $<TARGET_FILE:kolvo-build> ${example} -c ${CMAKE_BINARY_DIR}/examples/${example_name}.klv)
  endforeach()
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/examples)
endif()
# guess.kls ends its game when its input ends (an empty answer), and after a
# right guess; it never waits for ever on a closed input.
if(TARGET kolvo AND TARGET kolvo-build)
  add_test(NAME example_guess_ends_with_its_input
    COMMAND bash -c "'$<TARGET_FILE:kolvo-build>' '${CMAKE_SOURCE_DIR}/examples/guess.kls' -c '${CMAKE_BINARY_DIR}/examples/guess_ends.klv' && timeout 20 '$<TARGET_FILE:kolvo>' --headless '${CMAKE_BINARY_DIR}/examples/guess_ends.klv' < /dev/null; test $? -eq 0")
endif()
