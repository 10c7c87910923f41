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
