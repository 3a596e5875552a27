# Run at install time (install(CODE) in cmake/Install.cmake), when the prefix
# is known: puts the VST3 and LV2 bundles and the standalone application
# where hosts and shells look for them.
#
# Hosts scan ~/.vst3, /usr/local/lib/vst3 and /usr/lib/vst3 for VST3 and
# ~/.lv2, /usr/lib/lv2 and /usr/local/lib/lv2 for LV2, never a multiarch
# folder such as lib/x86_64-linux-gnu for VST3. So the bundles go into
# <prefix>/lib/vst3 and <prefix>/lib/lv2, except for a per-user prefix
# (~/.local): no host scans ~/.local/lib, and the user's own folders are
# ~/.vst3 and ~/.lv2 beside it.
#
# Expects DOVRANE_VST3_BUNDLE, DOVRANE_LV2_BUNDLE and DOVRANE_STANDALONE.
if(CMAKE_INSTALL_PREFIX MATCHES "/\\.local/?$")
  get_filename_component(dovrane_home "${CMAKE_INSTALL_PREFIX}" DIRECTORY)
  set(dovrane_vst3_folder "${dovrane_home}/.vst3")
  set(dovrane_lv2_folder "${dovrane_home}/.lv2")
else()
  set(dovrane_vst3_folder "${CMAKE_INSTALL_PREFIX}/lib/vst3")
  set(dovrane_lv2_folder "${CMAKE_INSTALL_PREFIX}/lib/lv2")
endif()

# A bundle from an earlier install is replaced whole, so that no file the
# new build no longer has stays behind in it.
foreach(bundle IN ITEMS "${DOVRANE_VST3_BUNDLE}|${dovrane_vst3_folder}" "${DOVRANE_LV2_BUNDLE}|${dovrane_lv2_folder}")
  string(REPLACE "|" ";" bundle "${bundle}")
  list(GET bundle 0 source)
  list(GET bundle 1 folder)
  get_filename_component(name "${source}" NAME)
  file(REMOVE_RECURSE "$ENV{DESTDIR}${folder}/${name}")
  file(INSTALL DESTINATION "${folder}" TYPE DIRECTORY FILES "${source}" USE_SOURCE_PERMISSIONS)
endforeach()

# A command's name has no space in it.
file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/bin" TYPE PROGRAM
  FILES "${DOVRANE_STANDALONE}" RENAME quorlax-dovrane)
