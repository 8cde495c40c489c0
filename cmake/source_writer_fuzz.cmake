# The source writer's fuzz target builds the builder's sources in (the
# builder library exists only in test builds).
function(kolvo_add_builder_to_fuzz)
  if(TARGET source_writer_fuzz)
    file(GLOB_RECURSE builder_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/builder/*.cpp)
    list(FILTER builder_sources EXCLUDE REGEX "/tools/builder/main\\.cpp$")
    target_sources(source_writer_fuzz PRIVATE ${builder_sources})
    target_link_libraries(source_writer_fuzz PRIVATE PNG::PNG)
  endif()
endfunction()
cmake_language(DEFER CALL kolvo_add_builder_to_fuzz)
