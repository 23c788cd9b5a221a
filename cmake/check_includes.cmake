# Fails when an include in src/ points up the layers or across to another front end.
#
#   cmake -DSOURCE_DIR=<the repository> -P cmake/check_includes.cmake
#
# The core's layers, lowest first, and what each may include besides itself:
#   os        -
#   controls  os
#   engine    controls, os
#   storage   os
#   forms     every layer of the core
# A front end (src/qt, src/win32, src/cli, any other folder of src/) includes the core and itself,
# never another front end. The command line (src/cli) has no window: it includes the core below
# forms, and its library links no wegnetz_forms. The core includes no Qt header (<Q...>), and Windows headers only in
# files named *_win32.*: the core builds for every system, and each system's code stays in its
# own files.
cmake_minimum_required(VERSION 3.25)

if(NOT DEFINED SOURCE_DIR)
  message(FATAL_ERROR "check_includes: give -DSOURCE_DIR=<the repository>")
endif()
set(src "${SOURCE_DIR}/src")
if(NOT IS_DIRECTORY "${src}")
  message(FATAL_ERROR "check_includes: ${src} is no folder")
endif()

set(core_layers os controls engine storage forms)
set(allowed_os os)
set(allowed_controls controls os)
set(allowed_engine engine controls os)
set(allowed_storage storage os)
set(allowed_forms ${core_layers})

# Headers of the Windows API that only *_win32.* files of the core may include.
set(windows_headers windows.h winbase.h windef.h winnt.h winuser.h winreg.h shellapi.h shlobj.h
    shlwapi.h shobjidl.h commctrl.h commdlg.h objbase.h winioctl.h wininet.h winsock2.h io.h
    direct.h process.h)

# The layer of a path relative to src/: "os" ... "forms" for the core, the folder's name for a
# front end, "" for a path in no layer.
function(layer_of relative out)
  string(REPLACE "\\" "/" relative "${relative}")
  string(REGEX REPLACE "^\\./" "" relative "${relative}")
  if(relative MATCHES "^core/([^/]+)/")
    list(FIND core_layers "${CMAKE_MATCH_1}" found)
    if(found EQUAL -1)
      set(${out} "" PARENT_SCOPE)
    else()
      set(${out} "${CMAKE_MATCH_1}" PARENT_SCOPE)
    endif()
  elseif(relative MATCHES "^core/")
    set(${out} "" PARENT_SCOPE)
  elseif(relative MATCHES "^([^/]+)/")
    set(${out} "front:${CMAKE_MATCH_1}" PARENT_SCOPE)
  else()
    set(${out} "" PARENT_SCOPE)
  endif()
endfunction()

file(GLOB_RECURSE files RELATIVE "${src}" LIST_DIRECTORIES false
     "${src}/*.h" "${src}/*.hpp" "${src}/*.cpp" "${src}/*.cc" "${src}/*.inc")
list(SORT files)

set(problems "")
foreach(file IN LISTS files)
  layer_of("${file}" from)
  if(from STREQUAL "")
    list(APPEND problems "${file}: lies in no layer folder (src/core/<layer>/ or src/<front end>/)")
    continue()
  endif()
  get_filename_component(name "${file}" NAME)
  get_filename_component(dir "${file}" DIRECTORY)
  set(windows_file FALSE)
  if(name MATCHES "_win32\\.[a-z]+$")
    set(windows_file TRUE)
  endif()

  file(STRINGS "${src}/${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "#[ \t]*include[ \t]*([<\"])([^>\"]+)[>\"]")
      continue()
    endif()
    set(kind "${CMAKE_MATCH_1}")
    set(included "${CMAKE_MATCH_2}")

    if(kind STREQUAL "<")
      if(NOT from MATCHES "^front:")
        if(included MATCHES "^Q" OR included MATCHES "^Qt[A-Za-z]*/")
          list(APPEND problems "${file}: the core includes the Qt header <${included}>")
        endif()
        string(TOLOWER "${included}" lower)
        list(FIND windows_headers "${lower}" win)
        if(NOT win EQUAL -1 AND NOT windows_file)
          list(APPEND problems
               "${file}: <${included}> belongs in a file named *_win32.* of the core")
        endif()
      endif()
      continue()
    endif()

    # A quoted include: found beside the including file first, then under src/, as the
    # compiler looks. One found nowhere is a file the build generates (in no layer).
    set(to "")
    set(target "")
    if(EXISTS "${src}/${dir}/${included}")
      file(RELATIVE_PATH target "${src}" "${src}/${dir}/${included}")
    elseif(EXISTS "${src}/${included}")
      set(target "${included}")
    elseif(included MATCHES "/")
      set(target "${included}")
    endif()
    if(target STREQUAL "")
      continue()
    endif()
    layer_of("${target}" to)
    if(to STREQUAL "")
      list(APPEND problems "${file}: \"${included}\" lies in no layer folder")
      continue()
    endif()
    if(to STREQUAL from)
      continue()
    endif()

    if(from MATCHES "^front:(.*)")
      set(front "${CMAKE_MATCH_1}")
      if(to MATCHES "^front:(.*)")
        list(APPEND problems
             "${file}: the front end ${front} includes \"${included}\" of the front end ${CMAKE_MATCH_1}")
      elseif(front STREQUAL "cli" AND to STREQUAL "forms")
        list(APPEND problems
             "${file}: the command line includes \"${included}\" of the window's layer forms")
      endif()
    elseif(to MATCHES "^front:(.*)")
      list(APPEND problems
           "${file}: the core layer ${from} includes \"${included}\" of the front end ${CMAKE_MATCH_1}")
    else()
      list(FIND allowed_${from} "${to}" ok)
      if(ok EQUAL -1)
        string(REPLACE ";" ", " may "${allowed_${from}}")
        list(APPEND problems
             "${file}: the layer ${from} includes \"${included}\" of the layer ${to} (it may include: ${may})")
      endif()
    endif()
  endforeach()
endforeach()

list(LENGTH files count)
if(problems)
  string(REPLACE ";" "\n  " text "${problems}")
  message(FATAL_ERROR "Includes that point up or across the layers:\n  ${text}")
endif()
message(STATUS "check_includes: ${count} files, every include points down")
