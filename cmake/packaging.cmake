# Installation and the Debian package.
#
#   bin/kolvo, bin/kolvo-build           the runtime and the builder
#   lib/kolvo/libkolvo_desktop.so        the desktop host, loaded on demand from
#                                        ../lib/kolvo beside the runtime
#                                        (installed by desktop_host.cmake)
#   share/man/man1/kolvo.1.gz, kolvo-build.1.gz
#   share/doc/kolvo/                     README, the source format, architecture
#   share/applications/kolvo.desktop     a double click on a .klv runs it
#   share/mime/packages/kolvo.xml        the .klv type (magic KLV\x01 / REL\x01)
#                                        and the .kls source type
#
# `cpack -G DEB` in the build folder makes kolvo_VERSION_ARCH.deb, with the
# shared-library dependencies from dpkg-shlibdeps.
include(GNUInstallDirs)

# The man pages carry the version; Debian wants them compressed.
set(KOLVO_MAN_DIR ${CMAKE_BINARY_DIR}/man)
set(KOLVO_MAN_PAGES "")
foreach(page kolvo.1 kolvo-build.1)
  configure_file(${CMAKE_SOURCE_DIR}/docs/man/${page} ${KOLVO_MAN_DIR}/${page} @ONLY)
  add_custom_command(
    OUTPUT ${KOLVO_MAN_DIR}/${page}.gz
    COMMAND gzip -9 -n -c ${KOLVO_MAN_DIR}/${page} > ${KOLVO_MAN_DIR}/${page}.gz
    DEPENDS ${KOLVO_MAN_DIR}/${page} ${CMAKE_SOURCE_DIR}/docs/man/${page}
    COMMENT "Compressing the man page ${page}"
    VERBATIM)
  list(APPEND KOLVO_MAN_PAGES ${KOLVO_MAN_DIR}/${page}.gz)
endforeach()
add_custom_target(kolvo_man_pages ALL DEPENDS ${KOLVO_MAN_PAGES})
install(FILES ${KOLVO_MAN_PAGES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/docs/source-format.md
              ${CMAKE_SOURCE_DIR}/docs/architecture.md
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${CMAKE_SOURCE_DIR}/packaging/kolvo.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/kolvo-mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
        RENAME kolvo.xml)

# The programs are defined after this file is read.
function(kolvo_install_programs)
  foreach(program kolvo kolvo-build)
    if(TARGET ${program})
      install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    endif()
  endforeach()
endfunction()
cmake_language(DEFER CALL kolvo_install_programs)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kolvo)
set(CPACK_PACKAGE_VENDOR "The Kolvo runtime developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Runtime and builder for Kolvo programs")
set(CPACK_PACKAGE_DESCRIPTION
    "Runs programs of the visual programming system Kolvo, byte for byte and pixel\n"
    "for pixel, on Linux desktops, and builds them from text sources. kolvo runs\n"
    "containers, Kolvo executables and the Windows executables of the original\n"
    "editor; kolvo-build turns sources into programs and programs back into sources.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_PACKAGE_CONTACT "Kolvo runtime developers <kolvo@localhost>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt finds its window system through a plugin, which no library links.
if(Qt6_FOUND)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
endif()
# Metric-compatible faces for the fonts programs ask for, and the soundfont
# that plays their music (FluidSynth is opened only when a song plays).
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-liberation, libfluidsynth3, fluid-soundfont-gm")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "shared-mime-info, desktop-file-utils")
set(CPACK_STRIP_FILES ON)
include(CPack)
