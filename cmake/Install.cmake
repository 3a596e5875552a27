# Install rules and the Debian package.
#
#   cmake --install build --prefix /usr/local   system-wide, beside other plug-ins
#   cmake --install build --prefix ~/.local     for one user: ~/.vst3, ~/.lv2, ~/.local/bin
#   scripts/package.sh                          a .deb made by CPack from the same rules
#
# The plug-in bundles' folders depend on the prefix, which is only known when
# the install runs: cmake/InstallPluginFolders.cmake decides there.
include(GNUInstallDirs)

set(DOVRANE_PACKAGE_NAME quorlax-dovrane)
set(DOVRANE_PACKAGE_MAINTAINER "Quorlax <packages@plugins.quorlax.com>"
  CACHE STRING "The Maintainer field of the Debian package")

# The application icon, drawn by the editor's look and feel at build time.
add_executable(dovrane-icon "${CMAKE_CURRENT_SOURCE_DIR}/tools/icon/IconMain.cpp")
dovrane_link_core(dovrane-icon)
target_link_libraries(dovrane-icon PRIVATE dovrane_tools_common)
dovrane_own_sources("${CMAKE_CURRENT_SOURCE_DIR}/tools/icon/IconMain.cpp")
set(DOVRANE_ICON "${CMAKE_CURRENT_BINARY_DIR}/${DOVRANE_PACKAGE_NAME}.png")
add_custom_command(OUTPUT "${DOVRANE_ICON}"
  COMMAND dovrane-icon 256 "${DOVRANE_ICON}"
  DEPENDS dovrane-icon
  COMMENT "Drawing the application icon"
  VERBATIM)
add_custom_target(dovrane_icon ALL DEPENDS "${DOVRANE_ICON}")

get_target_property(DOVRANE_VST3_BUNDLE Dovrane_VST3 JUCE_PLUGIN_ARTEFACT_FILE)
get_target_property(DOVRANE_LV2_BUNDLE Dovrane_LV2 JUCE_PLUGIN_ARTEFACT_FILE)
get_target_property(DOVRANE_STANDALONE Dovrane_Standalone JUCE_PLUGIN_ARTEFACT_FILE)
install(CODE "
  set(DOVRANE_VST3_BUNDLE \"${DOVRANE_VST3_BUNDLE}\")
  set(DOVRANE_LV2_BUNDLE \"${DOVRANE_LV2_BUNDLE}\")
  set(DOVRANE_STANDALONE \"${DOVRANE_STANDALONE}\")
  include(\"${CMAKE_CURRENT_SOURCE_DIR}/cmake/InstallPluginFolders.cmake\")")

install(TARGETS dovrane-render dovrane-snapshot RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
install(FILES "${CMAKE_CURRENT_SOURCE_DIR}/resources/linux/${DOVRANE_PACKAGE_NAME}.desktop"
  DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
install(FILES "${DOVRANE_ICON}" DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps")
install(FILES
    "${CMAKE_CURRENT_SOURCE_DIR}/LICENSE"
    "${CMAKE_CURRENT_SOURCE_DIR}/CHANGELOG.md"
    "${CMAKE_CURRENT_SOURCE_DIR}/README.md"
    "${CMAKE_CURRENT_SOURCE_DIR}/resources/linux/copyright"
  DESTINATION "${CMAKE_INSTALL_DATADIR}/doc/${DOVRANE_PACKAGE_NAME}")

# The Debian package: CPack's DEB generator over the rules above.
# Packaging installs what is built; it never starts a build of its own.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME "${DOVRANE_PACKAGE_NAME}")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "Quorlax")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "parallel mid/side equaliser plug-in (VST3, LV2, standalone)")
set(CPACK_PACKAGE_DESCRIPTION "Quorlax Dovrane is a stereo equaliser for mixing and mastering whose four
bands work side by side on the mid and side signals instead of in series.
Around them sit an input stage with transformer colour, shelving high- and
low-pass paths, drive, width, tilt, gain match from a BS.1770 loudness meter
and oversampling from 1x to 16x. This package holds the VST3 and LV2
plug-ins, the standalone application and the command-line tools
dovrane-render and dovrane-snapshot.")
set(CPACK_PACKAGE_CONTACT "${DOVRANE_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_RESOURCE_FILE_LICENSE "${CMAKE_CURRENT_SOURCE_DIR}/LICENSE")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${DOVRANE_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "http://plugins.quorlax.com")
# What the binaries link, as dpkg-shlibdeps finds it, and what JUCE opens at
# run time where no scan sees it: the X11 libraries it loads with dlopen, the
# font configuration it reads and a font to draw with.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "libx11-6, libxext6, libxcursor1, libxinerama1, libxrandr2, libxrender1, fontconfig, fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libxss1")
include(CPack)
