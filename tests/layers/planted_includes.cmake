# Shows that the include check (cmake/check_includes.cmake) catches what it is there for: a copy
# of src/ passes it; the same copy with one planted file fails it, naming that file, for every
# kind of include that points up or across; and the includes that the layers allow still pass.
#
#   cmake -DSOURCE_DIR=<the repository> -DWORK_DIR=<an empty folder to use> -P planted_includes.cmake
cmake_minimum_required(VERSION 3.25)

set(check "${SOURCE_DIR}/cmake/check_includes.cmake")
set(copy "${WORK_DIR}/tree")
file(REMOVE_RECURSE "${copy}")
file(MAKE_DIRECTORY "${copy}")
file(COPY "${SOURCE_DIR}/src" DESTINATION "${copy}")

function(run_check out_rc out_text)
  execute_process(COMMAND "${CMAKE_COMMAND}" "-DSOURCE_DIR=${copy}" -P "${check}"
                  RESULT_VARIABLE rc OUTPUT_VARIABLE stdout ERROR_VARIABLE stderr)
  set(${out_rc} "${rc}" PARENT_SCOPE)
  set(${out_text} "${stdout}${stderr}" PARENT_SCOPE)
endfunction()

set(failures "")

run_check(rc text)
if(NOT rc EQUAL 0)
  list(APPEND failures "the unchanged copy of src/ fails the check:\n${text}")
endif()

# name | file planted under src/ | its include line | fails or passes
set(rows
  [=[OsIncludesControls|core/os/planted.cpp|#include "core/controls/entry_list.h"|fails]=]
  [=[ControlsIncludesEngine|core/controls/planted.h|#include "core/engine/generation.h"|fails]=]
  [=[EngineIncludesForms|core/engine/planted.cpp|#include "core/forms/form1.h"|fails]=]
  [=[StorageIncludesControls|core/storage/planted.cpp|#include "core/controls/entry_list.h"|fails]=]
  [=[StorageIncludesEngine|core/storage/planted.cpp|#include "core/engine/duplicates.h"|fails]=]
  [=[RelativeIncludeUpwards|core/os/planted.cpp|#include "../forms/form1.h"|fails]=]
  [=[CoreIncludesTheQtFrontEnd|core/forms/planted.cpp|#include "qt/form1_view.h"|fails]=]
  [=[CoreIncludesAFrontEndStillToCome|core/forms/planted.cpp|#include "win32/main_window.h"|fails]=]
  [=[QtIncludesWin32|qt/planted.cpp|#include "win32/main_window.h"|fails]=]
  [=[CliIncludesQt|cli/planted.cpp|#include "qt/metrics.h"|fails]=]
  [=[CoreIncludesAQtHeader|core/engine/planted.cpp|#include <QString>|fails]=]
  [=[CoreIncludesAQtModuleHeader|core/storage/planted.h|#include <QtCore/QSettings>|fails]=]
  [=[WindowsHeaderOutsideAWin32File|core/os/files_planted.cpp|#include <windows.h>|fails]=]
  [=[WindowsHeaderInAnyCase|core/controls/planted.cpp|#  include <Windows.h>|fails]=]
  [=[AFileInNoLayerFolder|core/planted.h|#include "core/os/system.h"|fails]=]
  [=[WindowsHeaderInAWin32File|core/os/planted_win32.cpp|#include <windows.h>|passes]=]
  [=[EngineIncludesOs|core/engine/planted.cpp|#include "core/os/system.h"|passes]=]
  [=[FormsIncludesEveryLayer|core/forms/planted.cpp|#include "core/engine/generation.h"|passes]=]
  [=[CliIncludesTheWindowsForms|cli/planted.cpp|#include "core/forms/walk_progress.h"|fails]=]
  [=[FrontEndIncludesTheCore|qt/planted.cpp|#include "core/forms/form1.h"|passes]=]
  [=[CliIncludesTheCoreBelowForms|cli/planted.cpp|#include "core/storage/list_file.h"|passes]=]
  [=[QtFrontEndIncludesQt|qt/planted.cpp|#include <QWidget>|passes]=]
  [=[AGeneratedHeader|core/forms/planted.cpp|#include "wegnetz_version.h"|passes]=])

foreach(row IN LISTS rows)
  string(REPLACE "|" ";" fields "${row}")
  list(GET fields 0 name)
  list(GET fields 1 planted)
  list(GET fields 2 include)
  list(GET fields 3 expected)
  file(WRITE "${copy}/src/${planted}" "// planted by the test\n${include}\n")
  run_check(rc text)
  file(REMOVE "${copy}/src/${planted}")
  if(expected STREQUAL "fails")
    if(rc EQUAL 0)
      list(APPEND failures "${name}: ${planted} with '${include}' passed the check")
    elseif(NOT text MATCHES "${planted}")
      list(APPEND failures "${name}: the check failed without naming ${planted}:\n${text}")
    endif()
  elseif(NOT rc EQUAL 0)
    list(APPEND failures "${name}: ${planted} with '${include}' failed the check:\n${text}")
  endif()
endforeach()

file(REMOVE_RECURSE "${copy}")
if(failures)
  string(REPLACE ";" "\n" text "${failures}")
  message(FATAL_ERROR "${text}")
endif()
list(LENGTH rows count)
message(STATUS "planted includes: the check passed the tree and judged ${count} plants right")
