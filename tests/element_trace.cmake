# The element trace's test runs the built runtime and builder.
if(TARGET element_trace_test AND TARGET kolvo AND TARGET kolvo-build)
  add_dependencies(element_trace_test kolvo kolvo-build)
endif()
