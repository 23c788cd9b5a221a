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

# Compressed as Debian keeps documentation: gzip -9 without a name or a time stamp in the header,
# so that the same source gives the same package.
find_program(GZIP_PROGRAM gzip REQUIRED)
file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/package-doc)
function(wegnetz_gzip source output)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
  execute_process(COMMAND ${GZIP_PROGRAM} -9 -n -c ${source} OUTPUT_FILE ${output}
                  RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "gzip could not compress ${source}")
  endif()
endfunction()

# The license and the changelog where a Debian package keeps them: the copyright file in the
# machine-readable format (the same MIT license as LICENSE, and a word on Qt, which the package
# links but does not ship), and the changelog compressed, as changelog.gz for a package without
# a Debian revision; beside them the example of a scheduled run's arguments.
set(doc_dir ${CMAKE_INSTALL_DATADIR}/doc/${icon_name})
set(changelog_gz ${PROJECT_BINARY_DIR}/package-doc/changelog.gz)
wegnetz_gzip(${PROJECT_SOURCE_DIR}/data/debian/changelog ${changelog_gz})
install(FILES ${PROJECT_SOURCE_DIR}/data/debian/copyright ${changelog_gz}
        DESTINATION ${doc_dir})
install(FILES ${PROJECT_SOURCE_DIR}/data/linux/wegnetz-lst.conf DESTINATION ${doc_dir}/examples)

# The manual pages, German as the programs (their only language, so in man1 itself), and the
# bash completion of wegnetz-lst's options. wegnetz-lst's page and the completion are made at
# build time from their hand-written parts and the program's table of options.
wegnetz_gzip(${PROJECT_SOURCE_DIR}/data/linux/wegnetz-generator.1
             ${PROJECT_BINARY_DIR}/package-doc/wegnetz-generator.1.gz)
set(man_page ${PROJECT_BINARY_DIR}/package-doc/wegnetz-lst.1)
set(completion ${PROJECT_BINARY_DIR}/package-doc/wegnetz-lst.bash)
add_custom_command(
  OUTPUT ${man_page} ${completion}
  COMMAND wegnetz-lst-docs ${PROJECT_SOURCE_DIR}/data/linux/wegnetz-lst.1.in ${man_page}
          ${PROJECT_SOURCE_DIR}/data/linux/wegnetz-lst.bash.in ${completion}
  DEPENDS wegnetz-lst-docs ${PROJECT_SOURCE_DIR}/data/linux/wegnetz-lst.1.in
          ${PROJECT_SOURCE_DIR}/data/linux/wegnetz-lst.bash.in
  COMMENT "Making wegnetz-lst's manual page and bash completion from its options"
  VERBATIM)
add_custom_command(
  OUTPUT ${man_page}.gz
  COMMAND ${GZIP_PROGRAM} -9 -n -f -k ${man_page}
  DEPENDS ${man_page}
  VERBATIM)
add_custom_target(option_docs ALL DEPENDS ${man_page}.gz ${completion})
install(FILES ${PROJECT_BINARY_DIR}/package-doc/wegnetz-generator.1.gz ${man_page}.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${completion}
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME wegnetz-lst)

# Nightly runs the systemd way: wegnetz-lst@NAME.timer starts wegnetz-lst@NAME.service, which
# reads its arguments from /etc/wegnetz-lst/NAME.conf. Templates only: nothing runs until an
# administrator enables a timer, so the package needs no maintainer scripts.
install(FILES ${PROJECT_SOURCE_DIR}/data/linux/wegnetz-lst@.service
              ${PROJECT_SOURCE_DIR}/data/linux/wegnetz-lst@.timer
        DESTINATION lib/systemd/system)
install(FILES ${PROJECT_SOURCE_DIR}/data/debian/lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME ${icon_name})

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
