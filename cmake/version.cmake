# The version that --version prints and the package carries: the one in
# project() of the top CMakeLists.txt, written into a generated header.
configure_file(${CMAKE_SOURCE_DIR}/cmake/kolvo_version.h.in
               ${CMAKE_BINARY_DIR}/generated/kolvo_version.h @ONLY)
