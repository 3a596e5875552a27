# The plug-in: one static core library (the shared-code target that
# juce_add_plugin creates) holding every source of the product, linked by the
# VST3, LV2 and Standalone formats, the tools and the tests.
set(DOVRANE_LV2_URI "http://plugins.quorlax.com/dovrane")

juce_add_plugin(Dovrane
  PRODUCT_NAME "Quorlax Dovrane"
  COMPANY_NAME "Quorlax"
  COMPANY_WEBSITE "http://plugins.quorlax.com"
  BUNDLE_ID "com.quorlax.dovrane"
  PLUGIN_MANUFACTURER_CODE Qrvx
  PLUGIN_CODE Dvr1
  VERSION "${PROJECT_VERSION}"
  FORMATS VST3 LV2 Standalone
  VST3_CATEGORIES Fx EQ
  LV2URI "${DOVRANE_LV2_URI}"
  IS_SYNTH FALSE
  NEEDS_MIDI_INPUT FALSE
  NEEDS_MIDI_OUTPUT FALSE
  IS_MIDI_EFFECT FALSE
  EDITOR_WANTS_KEYBOARD_FOCUS FALSE
  COPY_PLUGIN_AFTER_BUILD FALSE)

# The editor's sources may sit in subfolders by role, so that folder is globbed
# recursively.
file(GLOB DOVRANE_CORE_SOURCES CONFIGURE_DEPENDS
  "${CMAKE_CURRENT_SOURCE_DIR}/source/plugin/*.cpp"
  "${CMAKE_CURRENT_SOURCE_DIR}/source/plugin/*.h"
  "${CMAKE_CURRENT_SOURCE_DIR}/source/presets/*.cpp"
  "${CMAKE_CURRENT_SOURCE_DIR}/source/presets/*.h"
  "${CMAKE_CURRENT_SOURCE_DIR}/source/render/*.cpp"
  "${CMAKE_CURRENT_SOURCE_DIR}/source/render/*.h")
file(GLOB_RECURSE DOVRANE_EDITOR_SOURCES CONFIGURE_DEPENDS
  "${CMAKE_CURRENT_SOURCE_DIR}/source/editor/*.cpp"
  "${CMAKE_CURRENT_SOURCE_DIR}/source/editor/*.h")
list(APPEND DOVRANE_CORE_SOURCES ${DOVRANE_EDITOR_SOURCES})
target_sources(Dovrane PRIVATE ${DOVRANE_CORE_SOURCES})
dovrane_own_sources(${DOVRANE_CORE_SOURCES})

# Debian's patched settings header replaces the LV2URI given above with the
# product name, so the URI is also defined on the target itself.
target_compile_definitions(Dovrane PUBLIC
  ${DOVRANE_JUCE_DEFINITIONS}
  JucePlugin_LV2URI="${DOVRANE_LV2_URI}")

target_link_libraries(Dovrane
  PRIVATE
    juce::juce_audio_utils
    juce::juce_dsp
    juce::juce_gui_extra
  PUBLIC
    dovrane_engine
    juce::juce_recommended_config_flags)

# Consumers of the core library (tests, tools, benchmarks) see the same module
# headers and settings as the shared code itself, JUCE's as system headers.
function(dovrane_link_core target)
  target_link_libraries(${target} PRIVATE Dovrane)
  target_include_directories(${target} PRIVATE $<TARGET_PROPERTY:Dovrane,INCLUDE_DIRECTORIES>)
  target_include_directories(${target} SYSTEM PRIVATE ${DOVRANE_JUCE_INCLUDE_DIRS})
  target_compile_definitions(${target} PRIVATE $<TARGET_PROPERTY:Dovrane,COMPILE_DEFINITIONS>)
endfunction()

# JUCE hands the shared code's include folders on to the format targets
# (VST3, LV2, Standalone and the VST3 manifest helper) as ordinary folders:
# there, too, JUCE's own folders are system folders.
foreach(format_target Dovrane_VST3 Dovrane_LV2 Dovrane_Standalone Dovrane_vst3_helper)
  if(TARGET ${format_target})
    target_include_directories(${format_target} SYSTEM PRIVATE ${DOVRANE_JUCE_INCLUDE_DIRS})
  endif()
endforeach()

# No maker e-mail is published: the empty "foaf:mbox <>" that JUCE writes into
# the LV2 bundle's dsp.ttl without one is left out (cmake/Lv2Maintainer.cmake),
# after JUCE's own post-build step has written the file.
add_custom_command(TARGET Dovrane_LV2 POST_BUILD
  COMMAND "${CMAKE_COMMAND}" "-DTTL=$<TARGET_FILE_DIR:Dovrane_LV2>/dsp.ttl"
    -P "${CMAKE_CURRENT_SOURCE_DIR}/cmake/Lv2Maintainer.cmake"
  VERBATIM)

get_target_property(DOVRANE_ARTEFACTS Dovrane JUCE_PLUGIN_ARTEFACT_FILE)
include(PresetData)
