# The browser build (Emscripten, wasm32), configured by scripts/web_build.sh
# with emcmake: the system, the host layer with the headless and the web
# hosts, and the runtime; no Qt, SDL, FluidSynth or tests. ICU, libpng, zlib
# and libsndfile are static wasm libraries in KOLVO_WEB_PREFIX.
if(NOT EMSCRIPTEN)
  message(FATAL_ERROR "KOLVO_WEB needs the Emscripten toolchain (run scripts/web_build.sh)")
endif()
set(KOLVO_WEB_PREFIX "" CACHE PATH "Where the wasm builds of ICU, libpng, zlib and libsndfile are")
set(web_lib ${KOLVO_WEB_PREFIX}/lib)
add_library(kolvo_web_libs INTERFACE)
target_include_directories(kolvo_web_libs INTERFACE ${KOLVO_WEB_PREFIX}/include)
target_link_libraries(kolvo_web_libs INTERFACE
  ${web_lib}/libicui18n.a ${web_lib}/libicuuc.a ${web_lib}/libicudata.a
  ${web_lib}/libpng16.a ${web_lib}/libz.a)

set(KOLVO_SYSTEM_DIRS base values display input controls sound functions system program)
set(KOLVO_SYSTEM_SOURCES "")
foreach(dir ${KOLVO_SYSTEM_DIRS})
  file(GLOB_RECURSE dir_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
  list(APPEND KOLVO_SYSTEM_SOURCES ${dir_sources})
endforeach()
add_library(kolvo_system STATIC ${KOLVO_SYSTEM_SOURCES})
target_include_directories(kolvo_system PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/generated)

file(GLOB KOLVO_HOST_SOURCES CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/host/*.cpp ${CMAKE_SOURCE_DIR}/host/headless/*.cpp
  ${CMAKE_SOURCE_DIR}/host/web/*.cpp)
add_library(kolvo_host STATIC ${KOLVO_HOST_SOURCES})
target_include_directories(kolvo_host PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(kolvo_host PUBLIC kolvo_web_libs)
target_link_libraries(kolvo_host PRIVATE ${web_lib}/libsndfile.a)
# FluidSynth's declarations only: opening the library fails in the browser,
# and music is silent as where it is not installed.
set(web_fluid ${CMAKE_BINARY_DIR}/fluidsynth-headers)
file(MAKE_DIRECTORY ${web_fluid})
file(CREATE_LINK /usr/include/fluidsynth.h ${web_fluid}/fluidsynth.h SYMBOLIC)
file(CREATE_LINK /usr/include/fluidsynth ${web_fluid}/fluidsynth SYMBOLIC)
target_include_directories(kolvo_host PRIVATE ${web_fluid})
target_link_libraries(kolvo_system PUBLIC kolvo_host)

include(${CMAKE_SOURCE_DIR}/cmake/version.cmake)
include(${CMAKE_SOURCE_DIR}/cmake/loader_resource.cmake)
# The table generator runs under node at build time and writes a real file.
set_property(TARGET loader_gen PROPERTY LINK_OPTIONS -sNODERAWFS=1 -sENVIRONMENT=node -sALLOW_MEMORY_GROWTH=1)

# Link settings shared by the runtimes: a heap that grows with the program.
set(KOLVO_WEB_LINK -sALLOW_MEMORY_GROWTH=1 -sTOTAL_STACK=8388608 -sEXIT_RUNTIME=1 -sFORCE_FILESYSTEM=1)

file(GLOB KOLVO_APP_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/app/*.cpp)
# kolvo.js: the launcher under node, on the machine's own files (the tests).
set(KOLVO_WEB_ICU_DATA "" CACHE PATH "The folder of ICU's (cut) data file")
file(GLOB web_icu_data ${KOLVO_WEB_ICU_DATA}/icudt*.dat)
if(NOT web_icu_data)
  message(FATAL_ERROR "no ICU data file in KOLVO_WEB_ICU_DATA='${KOLVO_WEB_ICU_DATA}'")
endif()
set(web_icu_data_dir ${KOLVO_WEB_ICU_DATA})
add_executable(kolvo ${KOLVO_APP_SOURCES} ${CMAKE_SOURCE_DIR}/host/web/node/icu_data.cpp)
target_compile_definitions(kolvo PRIVATE KOLVO_ICU_DATA_DIR="${web_icu_data_dir}")
target_link_libraries(kolvo PRIVATE kolvo_system)
target_compile_definitions(kolvo PRIVATE KOLVO_WEB_NODE=1)
target_link_options(kolvo PRIVATE ${KOLVO_WEB_LINK} -sNODERAWFS=1 -sENVIRONMENT=node
  --pre-js ${CMAKE_SOURCE_DIR}/host/web/node/node_env.js)
set_property(TARGET kolvo APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/host/web/node/node_env.js)

# kolvo-web.html: the runtime for the page, one file with the wasm, the
# shell page and ICU's data; kolvo-build --web puts a program into a copy.
file(GLOB web_icu_file ${KOLVO_WEB_ICU_DATA}/icudt*.dat)
get_filename_component(web_icu_name "${web_icu_file}" NAME)
add_executable(kolvo-web ${CMAKE_SOURCE_DIR}/app/web/web_main.cpp ${CMAKE_SOURCE_DIR}/app/launcher_options.cpp)
set_target_properties(kolvo-web PROPERTIES SUFFIX .html)
target_link_libraries(kolvo-web PRIVATE kolvo_system)
# The page's blocking message loop is unwound and resumed around the
# browser's event loop; under node nothing waits, so kolvo.js needs none.
target_link_options(kolvo-web PRIVATE ${KOLVO_WEB_LINK} -sASYNCIFY=1 -sASYNCIFY_STACK_SIZE=65536 -sENVIRONMENT=web -sSINGLE_FILE=1 -sMINIFY_HTML=0
  -lidbfs.js --shell-file ${CMAKE_SOURCE_DIR}/host/web/shell.html
  "SHELL:--embed-file ${web_icu_file}@/icu/${web_icu_name}"
  -sEXPORTED_FUNCTIONS=_main,_malloc,_free,_kolvo_web_key,_kolvo_web_char,_kolvo_web_mouse,_kolvo_web_close
  -sEXPORTED_RUNTIME_METHODS=FS,addRunDependency,removeRunDependency)
set_property(TARGET kolvo-web APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/host/web/shell.html ${web_icu_file})

# The memory manager's growing range, checked under node (tests/web).
add_executable(memory_check ${CMAKE_SOURCE_DIR}/tests/web/memory_check.cpp)
target_link_libraries(memory_check PRIVATE kolvo_system)
target_link_options(memory_check PRIVATE ${KOLVO_WEB_LINK} -sENVIRONMENT=node)
