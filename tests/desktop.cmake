# The desktop host's checks: built where the desktop host is. Each
# tests/desktop/*_check.cpp is a GoogleTest executable that runs under Qt's
# offscreen platform, or starts an Xvfb of its own when it needs a display
# (and is skipped where Xvfb or xdotool is missing).
if(NOT TARGET kolvo_host_desktop)
  return()
endif()

file(GLOB KOLVO_DESKTOP_CHECKS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/desktop/*_check.cpp)
foreach(check_source ${KOLVO_DESKTOP_CHECKS})
  get_filename_component(check_name ${check_source} NAME_WE)
  add_executable(${check_name} ${check_source})
  target_link_libraries(${check_name} PRIVATE kolvo_system kolvo_host_desktop
                        GTest::gtest GTest::gtest_main PNG::PNG)
  target_compile_definitions(${check_name} PRIVATE
    KOLVO_SOURCE_DIR="${CMAKE_SOURCE_DIR}" KOLVO_BINARY_DIR="${CMAKE_BINARY_DIR}")
  if(TARGET kolvo AND TARGET kolvo-build)
    add_dependencies(${check_name} kolvo kolvo-build)
    target_compile_definitions(${check_name} PRIVATE
      KOLVO_RUNTIME="$<TARGET_FILE:kolvo>" KOLVO_BUILDER="$<TARGET_FILE:kolvo-build>")
  endif()
  # The real window waits for a display server and a window manager's answers:
  # on a machine busy with the other tests it runs on its own.
  set(check_serial FALSE)
  if(check_name STREQUAL "xvfb_window_check")
    set(check_serial TRUE)
  endif()
  gtest_discover_tests(${check_name} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" RUN_SERIAL ${check_serial})
endforeach()
