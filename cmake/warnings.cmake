# The compiler warnings of our own code: one INTERFACE target, wegnetz_warnings, that every target
# built from this repository links (wegnetz_link_warnings() below does it for all of them at the
# end of the top-level CMakeLists.txt, so a new folder cannot forget it). GoogleTest, built from
# its sources in the cross build, does not get them: its code is not ours to fix. No
# -Wnull-dereference: at -O3 it reports paths the inliner made up, inside Qt's headers too.
option(WEGNETZ_WARNINGS_AS_ERRORS "Treat the compiler warnings of our own code as errors" ON)

add_library(wegnetz_warnings INTERFACE)
if(MSVC)
  target_compile_options(wegnetz_warnings INTERFACE /W4 $<$<BOOL:${WEGNETZ_WARNINGS_AS_ERRORS}>:/WX>)
else()
  target_compile_options(wegnetz_warnings INTERFACE
    -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual -Wold-style-cast
    -Wcast-align -Wcast-qual -Wformat=2 -Wimplicit-fallthrough -Wextra-semi
    -Wundef -Wredundant-decls
    $<$<CXX_COMPILER_ID:GNU>:-Wduplicated-cond -Wduplicated-branches -Wlogical-op -Wuseless-cast>
    $<$<BOOL:${WEGNETZ_WARNINGS_AS_ERRORS}>:-Werror>)
endif()

# Links wegnetz_warnings into every compiled target defined in DIR and the folders below it,
# skipping folders whose sources lie outside this repository (GoogleTest's).
function(wegnetz_link_warnings dir)
  get_property(source DIRECTORY "${dir}" PROPERTY SOURCE_DIR)
  cmake_path(IS_PREFIX PROJECT_SOURCE_DIR "${source}" NORMALIZE ours)
  if(NOT ours)
    return()
  endif()
  get_property(targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    get_target_property(imported ${target} IMPORTED)
    if(type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$"
       AND NOT imported)
      target_link_libraries(${target} PRIVATE wegnetz_warnings)
    endif()
  endforeach()
  get_property(subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    wegnetz_link_warnings("${sub}")
  endforeach()
endfunction()
