# The fixed parts of the installed tree: web root folders, lighttpd under its expected name,
# and the configuration files shipped with the system.
file(MAKE_DIRECTORY
  "${OVL_STAGE_DIR}/jtweb/win32/htdocs"
  "${OVL_STAGE_DIR}/jtweb/tmp/jtsignal"
  "${OVL_STAGE_DIR}/jtweb/tmp/jtsess"
  "${OVL_STAGE_DIR}/jtweb/tmp/jtcache"
  "${OVL_STAGE_DIR}/jtweb/logs"
  "${OVL_STAGE_DIR}/jtweb/cert")
ovl_stage_file("${PROJECT_SOURCE_DIR}/install/jtweb/conf/mimetype.conf" jtweb/conf/mimetype.conf)

find_program(OVL_LIGHTTPD lighttpd PATHS /usr/sbin /usr/local/sbin REQUIRED)
file(CREATE_LINK "${OVL_LIGHTTPD}" "${OVL_STAGE_DIR}/jtweb/win32/lighttpd-jtweb.exe" SYMBOLIC)

# `stage` builds the runnable tree and nothing else (the run command builds it and the simulator):
# every staged program, and the custom targets of tools/, which write their files (page archive,
# practice file) into the stage.
function(ovl_custom_targets_below dir out)
  set(found)
  get_property(targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "UTILITY")
      list(APPEND found ${target})
    endif()
  endforeach()
  get_property(subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
  foreach(subdir IN LISTS subdirs)
    ovl_custom_targets_below("${subdir}" below)
    list(APPEND found ${below})
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

get_property(staged_programs GLOBAL PROPERTY OVL_STAGE_TARGETS)
set(tool_outputs)
if(EXISTS "${PROJECT_SOURCE_DIR}/tools/CMakeLists.txt")
  ovl_custom_targets_below("${PROJECT_SOURCE_DIR}/tools" tool_outputs)
endif()
add_custom_target(stage)
if(staged_programs OR tool_outputs)
  add_dependencies(stage ${staged_programs} ${tool_outputs})
endif()
