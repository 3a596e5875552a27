# The 32 factory presets, compiled into the core library by JUCE's binary-data
# generator as the namespace OriginalPresetData. The files are listed by hand:
# their order here is the order of namedResourceList, which is the order in
# which the factory presets are written out and handed to the preset menu.
set(DOVRANE_FACTORY_PRESETS
  "Pick Click" "Round Finger" "Sub Anchor"
  "Hat Air" "Kick Weight" "Live Kit" "Room Slam" "Shell Lift" "Snare Snap" "Tom Thump"
  "Amp Bark" "Nylon Shade" "Open Strum"
  "Lid Up" "Pad Drift" "Pluck Point" "Reed Honk"
  "Bright Tame" "Chorus Side" "Even Sheen" "Forward Centre" "Mud Cut" "Narrow Band" "Side Whisper" "Small Smile"
  "Soft Saturation"
  "Chest Tone" "Close Words" "Raspy Lift" "Soft Lead" "Stack Width" "Vocal Lane")

set(DOVRANE_FACTORY_PRESET_FILES "")
foreach(preset IN LISTS DOVRANE_FACTORY_PRESETS)
  list(APPEND DOVRANE_FACTORY_PRESET_FILES "${CMAKE_CURRENT_SOURCE_DIR}/resources/presets/${preset}.qlxdovranepreset")
endforeach()

juce_add_binary_data(DovranePresetData
  HEADER_NAME OriginalPresetData.h
  NAMESPACE OriginalPresetData
  SOURCES ${DOVRANE_FACTORY_PRESET_FILES})
# Linked into the plug-in modules, which are shared objects.
set_target_properties(DovranePresetData PROPERTIES POSITION_INDEPENDENT_CODE ON)

target_link_libraries(Dovrane PRIVATE DovranePresetData)
