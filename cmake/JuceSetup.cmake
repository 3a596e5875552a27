# JUCE: Debian's package by default, or a JUCE source tree (for example a
# JUCE 8 checkout on macOS) given with -DDOVRANE_JUCE_SOURCE_DIR=/path/to/JUCE.
set(DOVRANE_JUCE_SOURCE_DIR "" CACHE PATH "Build against this JUCE source tree instead of the installed package")

if(DOVRANE_JUCE_SOURCE_DIR)
  add_subdirectory("${DOVRANE_JUCE_SOURCE_DIR}" "${CMAKE_BINARY_DIR}/JUCE" EXCLUDE_FROM_ALL)
else()
  # Debian's version file accepts only its exact version, so none is asked for.
  find_package(JUCE CONFIG REQUIRED)
endif()

# Module settings shared by every target that compiles JUCE's modules.
set(DOVRANE_JUCE_DEFINITIONS
  JUCE_WEB_BROWSER=0
  JUCE_USE_CURL=0
  JUCE_USE_FLAC=0
  JUCE_USE_OGGVORBIS=0
  JUCE_USE_MP3AUDIOFORMAT=0
  JUCE_VST3_CAN_REPLACE_VST2=0
  JUCE_DISPLAY_SPLASH_SCREEN=0
  JUCE_REPORT_APP_USAGE=0
  JUCE_MODAL_LOOPS_PERMITTED=1)
