# JUCE: Debian's package by default, or a JUCE source tree (for example a
# JUCE 8 checkout on macOS) given with -DDOVRANE_JUCE_SOURCE_DIR=/path/to/JUCE.
set(DOVRANE_JUCE_SOURCE_DIR "" CACHE PATH "Build against this JUCE source tree instead of the installed package")

if(DOVRANE_JUCE_SOURCE_DIR)
  add_subdirectory("${DOVRANE_JUCE_SOURCE_DIR}" "${CMAKE_BINARY_DIR}/JUCE" EXCLUDE_FROM_ALL)
else()
  # Debian's version file accepts only its exact version, so none is asked for.
  find_package(JUCE CONFIG REQUIRED)
endif()

# JUCE's modules are included as system headers, so that a warning in the
# build log is always one of ours (JUCE 8's headers, juce_UMPUtils.h among
# them, warn under -Wconversion in every file that includes them). Both the
# package and a source tree declare each module, and the SDK headers beside
# them, as an interface target named juce_*: their include folders are marked
# as system folders for every target that links them, and gathered in
# DOVRANE_JUCE_INCLUDE_DIRS for the targets that see the modules' headers
# without linking the modules (dovrane_link_core).
function(dovrane_juce_headers_as_system directory)
  get_property(targets DIRECTORY "${directory}" PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY" AND target MATCHES "^juce_")
      get_target_property(dirs ${target} INTERFACE_INCLUDE_DIRECTORIES)
      if(dirs)
        set_property(TARGET ${target} APPEND PROPERTY INTERFACE_SYSTEM_INCLUDE_DIRECTORIES ${dirs})
        set_property(GLOBAL APPEND PROPERTY DOVRANE_JUCE_INCLUDE_DIRS ${dirs})
      endif()
    endif()
  endforeach()
  get_property(subdirectories DIRECTORY "${directory}" PROPERTY SUBDIRECTORIES)
  foreach(subdirectory IN LISTS subdirectories)
    dovrane_juce_headers_as_system("${subdirectory}")
  endforeach()
endfunction()
dovrane_juce_headers_as_system("${CMAKE_CURRENT_SOURCE_DIR}")
get_property(DOVRANE_JUCE_INCLUDE_DIRS GLOBAL PROPERTY DOVRANE_JUCE_INCLUDE_DIRS)
list(REMOVE_DUPLICATES DOVRANE_JUCE_INCLUDE_DIRS)
if(NOT DOVRANE_JUCE_INCLUDE_DIRS)
  message(FATAL_ERROR "No include folder of JUCE's modules was found to mark as system headers")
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
