# The form example driven headless by input scripts: tests/controls/NAME.input
# with its expected output, exit code and error line.
if(TARGET kolvo AND TARGET kolvo-build)
  file(GLOB KOLVO_FORM_SCRIPTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/controls/form*.input)
  foreach(script ${KOLVO_FORM_SCRIPTS})
    get_filename_component(script_name ${script} NAME_WE)
    add_test(NAME controls_${script_name}
      COMMAND bash ${CMAKE_SOURCE_DIR}/tests/controls/run_scripted.sh
        $<TARGET_FILE:kolvo-build> $<TARGET_FILE:kolvo> ${CMAKE_SOURCE_DIR}/examples/form.kls
        ${script} ${CMAKE_BINARY_DIR}/controls)
  endforeach()
endif()
