# End-to-end tests of the launcher and of start-up up to the container check:
# a fixture writer makes containers and executables, and each case runs the
# runtime on one of them and checks the exit code.
if(NOT TARGET kolvo)
  return()
endif()

add_executable(kolvo_launcher_fixtures ${CMAKE_SOURCE_DIR}/tests/launcher/write_fixtures.cpp)
target_link_libraries(kolvo_launcher_fixtures PRIVATE kolvo_system)

# The launcher's option parsing and command-line text, on their own.
add_executable(launcher_options_check
  ${CMAKE_SOURCE_DIR}/tests/launcher/launcher_options_check.cpp
  ${CMAKE_SOURCE_DIR}/app/launcher_options.cpp)
target_include_directories(launcher_options_check PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(launcher_options_check PRIVATE GTest::gtest GTest::gtest_main)
gtest_discover_tests(launcher_options_check DISCOVERY_TIMEOUT 60)

set(KOLVO_LAUNCHER_FIXTURES ${CMAKE_BINARY_DIR}/launcher_fixtures)
add_test(NAME launcher.fixtures
  COMMAND kolvo_launcher_fixtures ${KOLVO_LAUNCHER_FIXTURES} $<TARGET_FILE:kolvo>)
set_tests_properties(launcher.fixtures PROPERTIES FIXTURES_SETUP kolvo_launcher_files)
add_test(NAME launcher.runtime_has_one_fresh_descriptor
  COMMAND kolvo_launcher_fixtures --check-runtime $<TARGET_FILE:kolvo>)

# kolvo_launcher_case(NAME EXPECTED_EXIT [RUN program] [ENV VAR=value...]
#                     [ARGS arguments...] [STDERR_MATCH regex] [STDERR_EMPTY])
# RUN defaults to the runtime; words are passed through "|" so that
# arguments may hold spaces and be empty.
function(kolvo_launcher_case name expect)
  cmake_parse_arguments(CASE "STDERR_EMPTY" "RUN;STDERR_MATCH" "ENV;ARGS" ${ARGN})
  if(NOT CASE_RUN)
    set(CASE_RUN $<TARGET_FILE:kolvo>)
  endif()
  set(command ${CMAKE_COMMAND} -E env --unset=KOLVO_OPTIONS --unset=KOLVO_LANGUAGE
    ${CASE_ENV} ${CASE_RUN})
  string(JOIN "|" joined ${command})
  foreach(arg IN LISTS CASE_ARGS)
    string(APPEND joined "|${arg}")
  endforeach()
  set(extra "")
  if(DEFINED CASE_STDERR_MATCH)
    list(APPEND extra "-DSTDERR_MATCH=${CASE_STDERR_MATCH}")
  endif()
  if(CASE_STDERR_EMPTY)
    list(APPEND extra "-DSTDERR_EMPTY=1")
  endif()
  add_test(NAME launcher.${name}
    COMMAND ${CMAKE_COMMAND} "-DCOMMAND=${joined}" -DEXPECT=${expect} ${extra}
            -P ${CMAKE_SOURCE_DIR}/tests/launcher/expect_exit.cmake)
  set_tests_properties(launcher.${name} PROPERTIES FIXTURES_REQUIRED kolvo_launcher_files)
endfunction()

set(F ${KOLVO_LAUNCHER_FIXTURES})

# Bare containers.
kolvo_launcher_case(well_formed 0 ARGS --headless ${F}/well_formed.klv STDERR_EMPTY)
kolvo_launcher_case(scrambled_texts 0 ARGS --headless ${F}/scrambled.klv STDERR_EMPTY)
# Without --headless the runtime opens its window on the desktop host: Qt's
# offscreen platform needs no display; with no display at all the main window
# cannot be made (252), and the message points at --headless.
if(TARGET kolvo_host_desktop)
  set(KOLVO_WINDOW_ENV QT_QPA_PLATFORM=offscreen)
  set(KOLVO_WINDOW_EXIT 0)
  set(KOLVO_WINDOW_QUIET STDERR_EMPTY)
else()
  set(KOLVO_WINDOW_ENV KOLVO_NO_DESKTOP_HOST=1)
  set(KOLVO_WINDOW_EXIT 252)
  set(KOLVO_WINDOW_QUIET "")
endif()
kolvo_launcher_case(without_headless_flag ${KOLVO_WINDOW_EXIT} ENV ${KOLVO_WINDOW_ENV}
  ARGS ${F}/well_formed.klv)
kolvo_launcher_case(without_display 252 ENV --unset=DISPLAY --unset=WAYLAND_DISPLAY
  --unset=QT_QPA_PLATFORM ARGS ${F}/well_formed.klv STDERR_MATCH "--headless runs without")
if(TARGET kolvo_host_desktop)
  kolvo_launcher_case(embedded_without_display 252 RUN ${F}/embedded_ok ENV --unset=DISPLAY
    --unset=WAYLAND_DISPLAY --unset=QT_QPA_PLATFORM
    STDERR_MATCH "--headless runs without one .a program's own executable takes it as KOLVO_OPTIONS=--headless.")
endif()
# Options the chosen host does not use are named, not ignored without a word.
kolvo_launcher_case(window_shot_headless 0 ARGS --headless --window-shot ${F}/w.png ${F}/well_formed.klv
  STDERR_MATCH "^kolvo: --window-shot is written by the window only; a headless run takes --screenshot.$")
if(TARGET kolvo_host_desktop)
  kolvo_launcher_case(input_and_printer_without_headless 0 ENV QT_QPA_PLATFORM=offscreen
    ARGS --input ${CMAKE_SOURCE_DIR}/tests/launcher/no_events.input --print-page 100x100 ${F}/well_formed.klv
    STDERR_MATCH "^kolvo: --input is read by a headless run only .add --headless.; the window takes the real keyboard and mouse.kolvo: --print-to and --print-page are the headless printer's .add --headless.; the window prints through the print dialog.$")
endif()
kolvo_launcher_case(file_name_with_space 0 ARGS --headless "${F}/with space.klv")
kolvo_launcher_case(too_small 251 ARGS --headless ${F}/too_small.klv
  STDERR_MATCH "too_small.klv' is not a Kolvo container: [0-9]+ bytes, fewer than a container's 500")
kolvo_launcher_case(directory_cut 251 ARGS --headless ${F}/directory_cut.klv)
kolvo_launcher_case(wrong_magic 251 ARGS --headless ${F}/wrong_magic.klv
  STDERR_MATCH "is not a Kolvo container: its magic is")
kolvo_launcher_case(klv_version_2 251 ARGS --headless ${F}/klv2.klv)
kolvo_launcher_case(section_past_end 251 ARGS --headless ${F}/past_end.klv
  STDERR_MATCH "is a damaged container: section [0-9]+ \\([A-Z]+\\) ends at byte [0-9]+, past its [0-9]+ bytes")
kolvo_launcher_case(header_past_end_is_named 251 ARGS --headless ${F}/header_past_end.klv
  STDERR_MATCH "is a damaged container: the header's first section offset [0-9]+ lies past its")
kolvo_launcher_case(header_offset_past_end 251 ARGS --headless ${F}/header_past_end.klv)
kolvo_launcher_case(sizes_wrapping_32_bits 251 ARGS --headless ${F}/wrapping.klv)
kolvo_launcher_case(empty_file 251 ARGS --headless ${F}/empty.klv)
kolvo_launcher_case(missing_file 251 ARGS --headless ${F}/does_not_exist.klv
  STDERR_MATCH "does_not_exist.klv': No such file or directory")
kolvo_launcher_case(directory_as_program 251 ARGS --headless ${F} STDERR_MATCH "is a folder, not a program")
kolvo_launcher_case(fresh_runtime_as_program 251 ARGS --headless $<TARGET_FILE:kolvo>
  STDERR_MATCH "is an executable without a Kolvo program in it")

# The launcher's own command line.
kolvo_launcher_case(no_program 251 ARGS --headless STDERR_MATCH "usage: kolvo")
kolvo_launcher_case(no_arguments 251 STDERR_MATCH "usage: kolvo")
kolvo_launcher_case(unknown_option 2 ARGS --bogus ${F}/well_formed.klv
  STDERR_MATCH "unknown option '--bogus'")
kolvo_launcher_case(ticks_without_value 2 ARGS --ticks)
kolvo_launcher_case(ticks_not_a_number 2 ARGS --ticks 12x ${F}/well_formed.klv)
kolvo_launcher_case(empty_screenshot_name 2 ARGS --screenshot= ${F}/well_formed.klv)
kolvo_launcher_case(every_option 0 ARGS --headless --ticks 10 --screenshot ${F}/shot.png
  --frames ${F}/frames --input ${CMAKE_SOURCE_DIR}/tests/launcher/no_events.input --audio-out=${F}/out.wav ${F}/well_formed.klv)
kolvo_launcher_case(end_of_options 0 ARGS --headless -- ${F}/well_formed.klv)
kolvo_launcher_case(program_arguments_are_the_programs 0
  ARGS --headless ${F}/well_formed.klv --bogus "two words")
kolvo_launcher_case(help 0 ARGS --help)
# A source given by mistake, and output files that cannot be written: a message
# before the program starts.
kolvo_launcher_case(source_given 251 ARGS --headless ${CMAKE_SOURCE_DIR}/examples/hello.kls
  STDERR_MATCH "hello.kls' is a program source; build it first: kolvo-build")
kolvo_launcher_case(text_file_given 251 ARGS --headless ${CMAKE_SOURCE_DIR}/README.md
  STDERR_MATCH "README.md' is a text file, not a Kolvo container")
kolvo_launcher_case(device_given 251 ARGS --headless /dev/null STDERR_MATCH "is not a regular file")
kolvo_launcher_case(screenshot_folder_missing 2 ARGS --headless --screenshot ${F}/no/such/shot.png
  ${F}/well_formed.klv STDERR_MATCH "--screenshot: the folder '.*no/such' does not exist")
kolvo_launcher_case(screenshot_into_folder 2 ARGS --headless --screenshot ${F} ${F}/well_formed.klv
  STDERR_MATCH "--screenshot: '.*' is a folder")
kolvo_launcher_case(audio_folder_missing 2 ARGS --headless --audio-out ${F}/no/such/out.wav
  ${F}/well_formed.klv STDERR_MATCH "--audio-out: the folder '.*no/such' does not exist")
kolvo_launcher_case(frames_folder_impossible 2 ARGS --headless --frames ${F}/well_formed.klv/frames
  ${F}/well_formed.klv STDERR_MATCH "--frames: the folder '.*' cannot be made")
if(TARGET kolvo-build)
  add_test(NAME launcher.returns_251_built
    COMMAND kolvo-build ${CMAKE_SOURCE_DIR}/tests/launcher/returns_251.kls -c ${F}/returns_251.klv)
  set_tests_properties(launcher.returns_251_built PROPERTIES
    FIXTURES_SETUP kolvo_returns_251 FIXTURES_REQUIRED kolvo_launcher_files)
  kolvo_launcher_case(program_returning_251_says_nothing 251 ARGS --headless ${F}/returns_251.klv STDERR_EMPTY)
  set_tests_properties(launcher.program_returning_251_says_nothing PROPERTIES
    FIXTURES_REQUIRED "kolvo_launcher_files;kolvo_returns_251")
endif()

# A copy of the runtime that carries its container.
kolvo_launcher_case(embedded_runs_by_itself ${KOLVO_WINDOW_EXIT} RUN ${F}/embedded_ok
  ENV ${KOLVO_WINDOW_ENV} ${KOLVO_WINDOW_QUIET})
kolvo_launcher_case(embedded_arguments_are_the_programs ${KOLVO_WINDOW_EXIT} RUN ${F}/embedded_ok
  ENV ${KOLVO_WINDOW_ENV} ARGS --bogus ${F}/klv2.klv)
kolvo_launcher_case(embedded_options_from_environment 0 RUN ${F}/embedded_ok
  ENV "KOLVO_OPTIONS=--headless --ticks 3 --screenshot \"${F}/a shot.png\"")
kolvo_launcher_case(embedded_unknown_option 2 RUN ${F}/embedded_ok ENV KOLVO_OPTIONS=--nope
  STDERR_MATCH "unknown option '--nope'")
kolvo_launcher_case(embedded_stray_word 2 RUN ${F}/embedded_ok ENV KOLVO_OPTIONS=stray)
kolvo_launcher_case(embedded_damaged 251 RUN ${F}/embedded_bad)
kolvo_launcher_case(embedded_too_small 251 RUN ${F}/embedded_small)
kolvo_launcher_case(embedded_through_launcher 0 ARGS --headless ${F}/embedded_ok)
kolvo_launcher_case(embedded_damaged_through_launcher 251 ARGS --headless ${F}/embedded_bad)

# Windows executables with a ".klvprg" section.
kolvo_launcher_case(windows_section 0 ARGS --headless ${F}/windows_ok.exe)
kolvo_launcher_case(windows_section_raw_size 0 ARGS --headless ${F}/windows_raw_size.exe)
kolvo_launcher_case(windows_section_damaged 251 ARGS --headless ${F}/windows_bad.exe)
kolvo_launcher_case(windows_section_outside_file 251 ARGS --headless ${F}/windows_outside.exe)
kolvo_launcher_case(windows_without_section 251 ARGS --headless ${F}/windows_no_section.exe)

# Language choice does not change how start-up ends.
kolvo_launcher_case(polish_language 0 ENV KOLVO_LANGUAGE=0x15
  ARGS --headless ${F}/well_formed.klv STDERR_EMPTY)
kolvo_launcher_case(czech_locale 0 ENV LANG=cs_CZ.UTF-8 LC_ALL= ARGS --headless ${F}/well_formed.klv)
kolvo_launcher_case(unknown_language 0 ENV KOLVO_LANGUAGE=12345 ARGS --headless ${F}/well_formed.klv)

# The headless printer: the picture's place and scale on the printed page.
if(TARGET kolvo-build)
  add_test(NAME launcher.print_to_page
    COMMAND bash ${CMAKE_SOURCE_DIR}/tests/system/print_check.sh $<TARGET_FILE:kolvo-build>
      $<TARGET_FILE:kolvo> ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/print_check)
endif()
