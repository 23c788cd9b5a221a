# The Wine the Windows programs run under on this machine, written once: ctest gives it to
# every test, and the Windows scripts read it from BUILD_DIR/wine-env.sh (a script that wants
# a prefix of its own, as the screenshots and the package check do, sets WINEPREFIX and HOME
# after reading it).
#
# A prefix and a home of its own in the build folder, never the user's ~/.wine: Wine links the
# prefix's Documents and Desktop to the home, and a walk over C:\ would reach the real one.
# No debug output; no Mono or Gecko installer (nothing here needs them, and their dialogs would
# wait for a click). Under a glibc locale that is not installed Wine cannot pass non-ASCII file
# names; C.UTF-8 is always there and gives the code page 1252. No X display: the window tests
# draw on Wine's null driver.
set(WEGNETZ_WINE_ENVIRONMENT
    "WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix"
    "WINEARCH=win64"
    "WINEDEBUG=-all"
    "WINEDLLOVERRIDES=mscoree,mshtml=d"
    "LC_ALL=C.UTF-8"
    "HOME=${CMAKE_BINARY_DIR}/wine-home"
    "DISPLAY=")

set(script "# Written by CMake (cmake/wine.cmake): the Wine environment of this build.\n")
foreach(setting IN LISTS WEGNETZ_WINE_ENVIRONMENT)
  string(FIND "${setting}" "=" at)
  string(SUBSTRING "${setting}" 0 ${at} name)
  math(EXPR at "${at} + 1")
  string(SUBSTRING "${setting}" ${at} -1 value)
  if(value STREQUAL "")
    string(APPEND script "unset ${name}\n")
  else()
    string(APPEND script "export ${name}='${value}'\n")
  endif()
endforeach()
string(APPEND script "unset WAYLAND_DISPLAY\n")
file(WRITE ${CMAKE_BINARY_DIR}/wine-env.sh "${script}")

# Gives the environment to every test of the calling folder.
function(wegnetz_wine_environment)
  get_property(tests DIRECTORY PROPERTY TESTS)
  if(tests)
    set_tests_properties(${tests} PROPERTIES ENVIRONMENT "${WEGNETZ_WINE_ENVIRONMENT}")
  endif()
endfunction()
