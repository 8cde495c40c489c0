# The desktop host: the runtime's window on Qt 6 Widgets (and an X display
# check through xcb). Without Qt the runtime is built with the headless host
# only and says so when asked for a window.
find_package(Qt6 QUIET COMPONENTS Widgets PrintSupport)
pkg_check_modules(XCB QUIET IMPORTED_TARGET xcb)
# The sound card: SDL2's audio queue.
pkg_check_modules(SDL2 QUIET IMPORTED_TARGET sdl2)

if(Qt6_FOUND AND XCB_FOUND AND SDL2_FOUND)
  file(GLOB KOLVO_DESKTOP_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/host/desktop/*.cpp)
  add_library(kolvo_host_desktop STATIC ${KOLVO_DESKTOP_SOURCES})
  target_include_directories(kolvo_host_desktop PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(kolvo_host_desktop PUBLIC kolvo_host Qt6::Widgets Qt6::PrintSupport
                        PkgConfig::XCB PkgConfig::SDL2)

  # The runtime and the blit benchmark are defined after this file is read.
  function(kolvo_link_desktop_host)
    if(TARGET kolvo)
      target_link_libraries(kolvo PRIVATE kolvo_host_desktop)
      target_compile_definitions(kolvo PRIVATE KOLVO_DESKTOP_HOST=1)
    endif()
    if(TARGET desktop_blit_bench)
      target_link_libraries(desktop_blit_bench PRIVATE kolvo_host_desktop)
    endif()
  endfunction()
  cmake_language(DEFER CALL kolvo_link_desktop_host)
else()
  message(STATUS "Qt 6 Widgets, xcb or SDL2 not found: the runtime has the headless host only")
  function(kolvo_skip_desktop_bench)
    if(TARGET desktop_blit_bench)
      set_target_properties(desktop_blit_bench PROPERTIES EXCLUDE_FROM_ALL TRUE)
    endif()
  endfunction()
  cmake_language(DEFER CALL kolvo_skip_desktop_bench)
endif()
