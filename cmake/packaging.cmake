# Installing on Linux: `cmake --install BUILD` puts the two programs into the GNU folders
# (src/qt and src/cli install them), the menu entry and the icon in every size of the hicolor
# theme; `cpack -G DEB` in the build folder makes the Debian package of the same files, whose
# dependencies dpkg-shlibdeps reads from the programs.
set(icon_name wegnetz-generator)
install(FILES ${PROJECT_SOURCE_DIR}/data/${icon_name}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
foreach(size 16 32 48 64 128 256)
  install(FILES ${PROJECT_SOURCE_DIR}/data/icons/${icon_name}-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME ${icon_name}.png)
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/data/icons/${icon_name}.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME wegnetz-generator)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Jens Hartmann <jh@wegnetz.example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "builds the search-path list file wegnetz.lst of Pro/ENGINEER (Creo)")
# The long description, one line of the control file per line here.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "A window with a German user interface (wegnetz-generator) and a command-line\n"
    "program (wegnetz-lst) that list every directory below a start directory into\n"
    "the file the CAD system reads through its config option search_path_file:\n"
    "one directory per line, CR LF, in the Windows code page.")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://wegnetz.example.org/")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Beside the libraries: the window's font (DejaVu Sans Condensed, in fonts-dejavu-extra), without
# which the captions no longer fit their controls.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core, fonts-dejavu-extra")
include(CPack)
