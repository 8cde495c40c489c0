# Inputs that once hung the runtime, made it grow without bound, abort or
# overflow: each must end with a clear, documented outcome (a normal end at
# --ticks, 2 for a bad input script, 253 when memory runs out).
if(NOT TARGET kolvo OR NOT TARGET kolvo-build)
  return()
endif()

set(KOLVO_HARDENING_SOURCE ${CMAKE_SOURCE_DIR}/tests/hardening)
set(KOLVO_HARDENING_WORK ${CMAKE_BINARY_DIR}/hardening)

# The programs written as sources are built by the builder of this tree.
add_test(NAME hardening.build_programs
  COMMAND ${CMAKE_COMMAND} -E make_directory ${KOLVO_HARDENING_WORK})
set_tests_properties(hardening.build_programs PROPERTIES FIXTURES_SETUP kolvo_hardening_dir)
foreach(program recursion_fanout console_bad_alloc huge_scaled_picture)
  add_test(NAME hardening.build_${program}
    COMMAND kolvo-build ${KOLVO_HARDENING_SOURCE}/${program}.kls
            -c ${KOLVO_HARDENING_WORK}/${program}.klv)
  set_tests_properties(hardening.build_${program} PROPERTIES
    FIXTURES_SETUP kolvo_hardening_files FIXTURES_REQUIRED kolvo_hardening_dir)
endforeach()

# kolvo_hardening_case(NAME EXPECTED_EXIT [LIMITED] [ENV VAR=value...]
#                      [ARGS arguments...] [STDERR_MATCH regex])
# LIMITED runs under an address-space limit of 3 GB (the runtime reserves
# about 1.9 GB at start); the sanitizers' shadow memory needs far more, so
# those cases run in the plain build only.
function(kolvo_hardening_case name expect)
  cmake_parse_arguments(CASE "LIMITED" "STDERR_MATCH" "ENV;ARGS" ${ARGN})
  if(CASE_LIMITED AND KOLVO_SANITIZE)
    return()
  endif()
  set(command ${CMAKE_COMMAND} -E env --unset=KOLVO_OPTIONS --unset=KOLVO_LANGUAGE ${CASE_ENV})
  if(CASE_LIMITED)
    list(APPEND command prlimit --as=3221225472)
  endif()
  list(APPEND command $<TARGET_FILE:kolvo>)
  string(JOIN "|" joined ${command})
  foreach(arg IN LISTS CASE_ARGS)
    string(APPEND joined "|${arg}")
  endforeach()
  set(extra "")
  if(DEFINED CASE_STDERR_MATCH)
    list(APPEND extra "-DSTDERR_MATCH=${CASE_STDERR_MATCH}")
  endif()
  add_test(NAME hardening.${name}
    COMMAND ${CMAKE_COMMAND} "-DCOMMAND=${joined}" -DEXPECT=${expect} ${extra}
            -P ${CMAKE_SOURCE_DIR}/tests/launcher/expect_exit.cmake)
  # A hang is a failure, not a stuck run.
  set_tests_properties(hardening.${name} PROPERTIES TIMEOUT 120
    FIXTURES_REQUIRED kolvo_hardening_files)
endfunction()

set(H ${KOLVO_HARDENING_SOURCE})
set(W ${KOLVO_HARDENING_WORK})

# Recursion without a loop still hears the quit message that --ticks sends.
kolvo_hardening_case(recursion_fanout_stops 0 ARGS --headless --ticks 40 ${W}/recursion_fanout.klv)
kolvo_hardening_case(fuzzed_recursion_stops 0 ARGS --headless --ticks 40 ${H}/fuzz_hang_recursion.bin)

# Stored images larger than their data could fill are damaged records: the
# program runs without them, and memory stays small.
foreach(image sprite_huge_picture picture_huge_mirror)
  kolvo_hardening_case(${image} 0 ARGS --headless --ticks 40 ${H}/${image}.bin)
  kolvo_hardening_case(${image}_limited 0 LIMITED ARGS --headless --ticks 40 ${H}/${image}.bin)
endforeach()

# A legal image larger than the machine can hold ends with the box and 253.
kolvo_hardening_case(legal_picture_too_large 253 LIMITED
  ARGS --headless --ticks 40 ${W}/huge_scaled_picture.klv STDERR_MATCH "Insufficient Memory")

# A failed allocation in the console's conversion ends with the box and 253,
# in the language chosen at start-up.
kolvo_hardening_case(console_out_of_memory 253 LIMITED
  ARGS --headless --ticks 40 ${W}/console_bad_alloc.klv
  STDERR_MATCH "Insufficient Memory: Sorry, this program will be terminated")
kolvo_hardening_case(console_out_of_memory_german 253 LIMITED ENV KOLVO_LANGUAGE=7
  ARGS --headless --ticks 40 ${W}/console_bad_alloc.klv STDERR_MATCH "Speicherplatzmangel")

# A damaged FuncCode near the top of its range.
kolvo_hardening_case(funccode_near_int_max 0 ARGS --headless --ticks 40
  ${H}/compiler_funccode_overflow.bin)

# Input scripts: only a regular file or a pipe, numbers checked for overflow.
kolvo_hardening_case(input_from_device 2 ARGS --headless --ticks 40 --input /dev/zero
  ${W}/recursion_fanout.klv STDERR_MATCH "/dev/zero: not a regular file or a pipe")
kolvo_hardening_case(input_from_directory 2 ARGS --headless --ticks 40 --input ${H}
  ${W}/recursion_fanout.klv STDERR_MATCH "it is a directory")
foreach(script input_hex_overflow input_hex_wrap)
  kolvo_hardening_case(${script} 2 ARGS --headless --ticks 40 --input ${H}/${script}.txt
    ${W}/recursion_fanout.klv STDERR_MATCH "${script}.txt, line 1: bad")
endforeach()

# Termination signals, and a script read from a pipe.
find_program(KOLVO_BASH bash)
if(KOLVO_BASH)
  add_test(NAME hardening.signals
    COMMAND ${KOLVO_BASH} ${H}/signals.sh $<TARGET_FILE:kolvo> $<TARGET_FILE:kolvo-build>
            ${H} ${W}/signals)
  set_tests_properties(hardening.signals PROPERTIES TIMEOUT 180)
endif()
