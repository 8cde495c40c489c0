# The command-line tests run the built runtime and builder.
foreach(test_target element_trace_test command_line_test)
  if(TARGET ${test_target} AND TARGET kolvo AND TARGET kolvo-build)
    add_dependencies(${test_target} kolvo kolvo-build)
  endif()
endforeach()
