# The differential test of the compiler's chosen routines runs the built
# runtime and builder.
if(TARGET fused_differential_test AND TARGET kolvo AND TARGET kolvo-build)
  add_dependencies(fused_differential_test kolvo kolvo-build)
endif()
