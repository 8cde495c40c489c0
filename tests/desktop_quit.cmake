# A quit request while the desktop host shows a modal dialog.
if(NOT TARGET kolvo_host_desktop OR NOT TARGET kolvo OR NOT TARGET kolvo-build)
  return()
endif()
add_test(NAME desktop.quit_ends_a_modal_dialog
  COMMAND bash ${CMAKE_SOURCE_DIR}/tests/desktop/quit_in_dialog.sh $<TARGET_FILE:kolvo-build>
    $<TARGET_FILE:kolvo> ${CMAKE_BINARY_DIR}/desktop_quit)
