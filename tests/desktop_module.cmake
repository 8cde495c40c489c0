# The desktop host as a module, end to end: an executable made by
# kolvo-build runs headless from any folder, finds its module beside itself
# or in ../lib/kolvo, and without one a window run ends with 252 and says
# what to do.
if(NOT TARGET kolvo OR NOT TARGET kolvo-build)
  return()
endif()
set(KOLVO_MODULE_FILE "")
if(TARGET kolvo_desktop)
  set(KOLVO_MODULE_FILE $<TARGET_FILE:kolvo_desktop>)
endif()
add_test(NAME desktop_module.search
  COMMAND ${CMAKE_COMMAND}
    -DBUILDER=$<TARGET_FILE:kolvo-build> -DRUNTIME=$<TARGET_FILE:kolvo>
    -DMODULE=${KOLVO_MODULE_FILE}
    -DSOURCE=${CMAKE_SOURCE_DIR}/examples/hello.kls
    -DWORK=${CMAKE_BINARY_DIR}/desktop_module
    -P ${CMAKE_SOURCE_DIR}/tests/launcher/module_search.cmake)
