# The colour lookup table resource. A host tool computes the table from the
# palette's rule, compresses it into the resource stream and writes the bytes
# as a source file, which becomes part of the system library.

add_executable(loader_gen
  ${CMAKE_SOURCE_DIR}/tools/loader_gen/loader_gen.cpp
  ${CMAKE_SOURCE_DIR}/tools/loader_gen/loader_compress.cpp
  ${CMAKE_SOURCE_DIR}/values/palette.cpp
  ${CMAKE_SOURCE_DIR}/base/loader_stream.cpp)
target_include_directories(loader_gen PRIVATE ${CMAKE_SOURCE_DIR})
# The tool runs on every clean build: keep it optimised and free of the
# sanitizer and fuzzer instrumentation that other configurations add.
set_property(TARGET loader_gen PROPERTY COMPILE_OPTIONS -Wall -Wextra -O2)
if(KOLVO_WERROR)
  set_property(TARGET loader_gen APPEND PROPERTY COMPILE_OPTIONS -Werror)
endif()
set_property(TARGET loader_gen PROPERTY LINK_OPTIONS "")

set(KOLVO_LOADER_RESOURCE_SOURCE ${CMAKE_BINARY_DIR}/generated/loader_resource.cpp)
add_custom_command(
  OUTPUT ${KOLVO_LOADER_RESOURCE_SOURCE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
  COMMAND loader_gen ${KOLVO_LOADER_RESOURCE_SOURCE}
  DEPENDS loader_gen
  COMMENT "Generating the colour lookup table resource"
  VERBATIM)
target_sources(kolvo_system PRIVATE ${KOLVO_LOADER_RESOURCE_SOURCE})

# The compressor's round-trip test and fuzz target compile it in; they are
# created after this file is read, hence the deferred call.
function(kolvo_add_loader_compressor)
  foreach(target loader_stream_test loader_stream_fuzz)
    if(TARGET ${target})
      target_sources(${target} PRIVATE ${CMAKE_SOURCE_DIR}/tools/loader_gen/loader_compress.cpp)
    endif()
  endforeach()
endfunction()
cmake_language(DEFER CALL kolvo_add_loader_compressor)
