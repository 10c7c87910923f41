# Helpers that lay out the runnable tree (console folder with jtweb/ below it) in OVL_STAGE_DIR.

# Copies a built program to a path relative to the stage after every build of it; the program
# joins the target `stage` (stage_tree.cmake).
function(ovl_stage_program target relpath)
  set_property(GLOBAL APPEND PROPERTY OVL_STAGE_TARGETS ${target})
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E make_directory "${OVL_STAGE_DIR}/$<PATH:GET_PARENT_PATH,${relpath}>"
    COMMAND ${CMAKE_COMMAND} -E copy_if_different "$<TARGET_FILE:${target}>" "${OVL_STAGE_DIR}/${relpath}"
    VERBATIM)
endfunction()

# Copies a source file into the stage at configure time and again whenever it changes.
function(ovl_stage_file src relpath)
  configure_file("${src}" "${OVL_STAGE_DIR}/${relpath}" COPYONLY)
endfunction()

# A CGI program from its folder: every .cpp but main.cpp makes the library <target>_lib, which
# the tests link, with the libraries named after `output`; main.cpp makes the program, staged into
# the document root as `output`. lighttpd starts it anew for every request, and loading shared
# libraries was most of its start-up time: it is linked whole (static), so the dynamic loader has
# nothing to do. Linker warnings fail its link: the one a static link gives is about functions
# (getaddrinfo, getpwnam...) that would load the build machine's NSS modules at run time.
function(ovl_cgi_program target output)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  add_library(${target}_lib STATIC ${sources})
  target_include_directories(${target}_lib PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target}_lib PUBLIC ${ARGN})
  add_executable(${target} main.cpp)
  target_link_libraries(${target} PRIVATE ${target}_lib)
  target_link_options(${target} PRIVATE -static -Wl,--fatal-warnings)
  set_target_properties(${target} PROPERTIES OUTPUT_NAME ${output})
  ovl_stage_program(${target} jtweb/win32/htdocs/${output})
endfunction()

# The boot folder pxe/ of the boot file server: every file of the folder `source` (the menu that
# every client gets, pxe/default, which answers every name under pxelinux.cfg/) and, where Debian's
# pxelinux and syslinux-common are installed, the boot loader pxelinux.0 with its library
# ldlinux.c32 and the text menu menu.c32 with its library libutil.c32, so that a client can boot
# from the tree as built. Without them the folder holds no boot loader.
function(ovl_stage_boot_folder source)
  file(GLOB files CONFIGURE_DEPENDS "${source}/*")
  foreach(file IN LISTS files)
    get_filename_component(name "${file}" NAME)
    ovl_stage_file("${file}" "pxe/${name}")
  endforeach()
  set(modules /usr/lib/syslinux/modules/bios)
  set(loaders /usr/lib/PXELINUX/pxelinux.0 ${modules}/ldlinux.c32 ${modules}/menu.c32 ${modules}/libutil.c32)
  foreach(loader IN LISTS loaders)
    if(NOT EXISTS "${loader}")
      message(STATUS "Network boot: ${loader} is missing (install pxelinux and syslinux-common); "
                     "the staged pxe/ holds no boot loader")
      return()
    endif()
  endforeach()
  foreach(loader IN LISTS loaders)
    get_filename_component(name "${loader}" NAME)
    ovl_stage_file("${loader}" "pxe/${name}")
  endforeach()
endfunction()
