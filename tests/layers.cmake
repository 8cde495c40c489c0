# The include graph of the system points one way; the script names any
# include that points up.
add_test(NAME include_layers
  COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/check_layers.sh
  WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
