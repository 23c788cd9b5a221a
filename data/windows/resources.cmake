# The version resource and the application manifest of a Windows program, made from the one
# template of each in this folder, so that both programs carry the same version, the copyright
# LICENSE states and the same list of Windows versions.
#
#   wegnetz_windows_resources(OUTPUT_VARIABLE NAME name DESCRIPTION text ASSEMBLY name
#                             [MANIFEST_DEPENDENCY xml] [MANIFEST_SETTINGS xml])
#
# leaves in OUTPUT_VARIABLE the folder that holds version_info.rc, for the program's resource
# script to #include; the manifest's parts for a window (common controls, DPI) come as XML.
function(wegnetz_windows_resources out_dir)
  cmake_parse_arguments(PARSE_ARGV 1 arg ""
                        "NAME;DESCRIPTION;ASSEMBLY;MANIFEST_DEPENDENCY;MANIFEST_SETTINGS" "")
  set(here ${PROJECT_SOURCE_DIR}/data/windows)
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/${arg_NAME}-resources)
  string(REGEX MATCH "^([0-9]+)\\.0*([0-9]+)" version_parts "${PROJECT_VERSION}")
  set(wegnetz_version_major ${CMAKE_MATCH_1})
  set(wegnetz_version_minor ${CMAKE_MATCH_2})
  file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE wegnetz_copyright REGEX "^Copyright " LIMIT_COUNT 1)
  if(NOT wegnetz_copyright)
    message(FATAL_ERROR "LICENSE names no copyright holder")
  endif()
  set(wegnetz_name ${arg_NAME})
  set(wegnetz_description ${arg_DESCRIPTION})
  set(wegnetz_assembly ${arg_ASSEMBLY})
  set(wegnetz_manifest_dependency "${arg_MANIFEST_DEPENDENCY}")
  set(wegnetz_manifest_settings "${arg_MANIFEST_SETTINGS}")
  set(wegnetz_manifest ${dir}/${arg_NAME}.manifest)
  configure_file(${here}/program.manifest.in ${wegnetz_manifest} @ONLY)
  configure_file(${here}/version_info.rc.in ${dir}/version_info.rc @ONLY)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)
  set(${out_dir} ${dir} PARENT_SCOPE)
endfunction()
