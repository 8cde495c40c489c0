# The desktop host: the runtime's window on Qt 6 Widgets (and an X display
# check through xcb, joysticks through SDL2). It is a shared module, libkolvo_desktop.so, that the
# runtime loads only when a window is to be opened, so that a headless run
# never pays for loading Qt. Without Qt the module is not built and the
# runtime says so when asked for a window.
find_package(Qt6 QUIET COMPONENTS Widgets PrintSupport)
pkg_check_modules(XCB QUIET IMPORTED_TARGET xcb)
# The sound card: SDL2's audio queue.
pkg_check_modules(SDL2 QUIET IMPORTED_TARGET sdl2)

include(GNUInstallDirs)
set(KOLVO_DESKTOP_MODULE_INSTALL_DIR ${CMAKE_INSTALL_FULL_LIBDIR}/kolvo)
target_compile_definitions(kolvo_host PRIVATE
  KOLVO_DESKTOP_MODULE_INSTALL_DIR="${KOLVO_DESKTOP_MODULE_INSTALL_DIR}"
  KOLVO_DESKTOP_MODULE_BUILD_DIR="${CMAKE_BINARY_DIR}")
target_link_libraries(kolvo_host PUBLIC ${CMAKE_DL_LIBS})

if(Qt6_FOUND AND XCB_FOUND AND SDL2_FOUND)
  file(GLOB KOLVO_DESKTOP_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/host/desktop/*.cpp)
  # Compiled once, for the module and for the checks that link the host in.
  add_library(kolvo_desktop_objects OBJECT ${KOLVO_DESKTOP_SOURCES})
  set_target_properties(kolvo_desktop_objects PROPERTIES POSITION_INDEPENDENT_CODE ON)
  target_include_directories(kolvo_desktop_objects PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(kolvo_desktop_objects PUBLIC Qt6::Widgets Qt6::PrintSupport PkgConfig::XCB
                        PkgConfig::SDL2 PkgConfig::ICU)

  add_library(kolvo_host_desktop STATIC $<TARGET_OBJECTS:kolvo_desktop_objects>)
  target_include_directories(kolvo_host_desktop PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(kolvo_host_desktop PUBLIC kolvo_host Qt6::Widgets Qt6::PrintSupport
                        PkgConfig::XCB PkgConfig::SDL2)

  # The module takes the host layer's code from the runtime that loads it.
  add_library(kolvo_desktop MODULE $<TARGET_OBJECTS:kolvo_desktop_objects>
              ${CMAKE_SOURCE_DIR}/host/desktop/module/desktop_module_entry.cpp)
  target_include_directories(kolvo_desktop PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(kolvo_desktop PRIVATE Qt6::Widgets Qt6::PrintSupport PkgConfig::XCB
                        PkgConfig::SDL2 PkgConfig::ICU)
  set_target_properties(kolvo_desktop PROPERTIES
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR} PREFIX lib OUTPUT_NAME kolvo_desktop)
  install(TARGETS kolvo_desktop LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/kolvo)

  # The runtime and the blit benchmark are defined after this file is read.
  function(kolvo_link_desktop_host)
    if(TARGET kolvo)
      # The module's calls into the host layer resolve against the runtime,
      # which therefore carries all of that layer.
      set_target_properties(kolvo PROPERTIES ENABLE_EXPORTS ON)
      target_link_options(kolvo PRIVATE "LINKER:--whole-archive" "$<TARGET_FILE:kolvo_host>"
                          "LINKER:--no-whole-archive")
      add_dependencies(kolvo kolvo_desktop)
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
