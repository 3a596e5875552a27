# Host checks: the built bundles are loaded from disk the way hosts load them,
# through JUCE's VST3 and LV2 hosting and through lilv's lv2info, not through
# the processor class. A sanitizer build has them only on request: the bundles
# and a second copy of JUCE's hosting code cost minutes of a cold build there.
if(DOVRANE_SANITIZER AND NOT DOVRANE_SANITIZER_HOST_CHECKS)
  return()
endif()
juce_add_console_app(dovrane_host_check PRODUCT_NAME "dovrane_host_check")
file(GLOB DOVRANE_HOST_CHECK_SOURCES CONFIGURE_DEPENDS "${CMAKE_CURRENT_LIST_DIR}/*.cpp")
target_sources(dovrane_host_check PRIVATE ${DOVRANE_HOST_CHECK_SOURCES})
dovrane_own_sources(${DOVRANE_HOST_CHECK_SOURCES})
target_compile_definitions(dovrane_host_check PRIVATE
  ${DOVRANE_JUCE_DEFINITIONS}
  JUCE_PLUGINHOST_VST3=1
  JUCE_PLUGINHOST_LV2=1
  JUCE_STANDALONE_APPLICATION=1)
target_link_libraries(dovrane_host_check PRIVATE
  juce::juce_audio_processors
  juce::juce_dsp
  juce::juce_recommended_config_flags
  GTest::gtest)
add_dependencies(dovrane_host_check Dovrane_VST3 Dovrane_LV2)
# The VST3 SDK's interfaces, which JUCE carries beside its hosting code (in
# juce_audio_processors with JUCE 7, juce_audio_processors_headless with JUCE
# 8): a check calls a plug-in's processor interface the way hosts do where
# JUCE's hosting has no call of its own.
find_path(DOVRANE_VST3_SDK_DIR pluginterfaces/vst/ivstaudioprocessor.h
  PATHS ${DOVRANE_JUCE_INCLUDE_DIRS}
  PATH_SUFFIXES juce_audio_processors/format_types/VST3_SDK juce_audio_processors_headless/format_types/VST3_SDK
  NO_DEFAULT_PATH REQUIRED)
target_include_directories(dovrane_host_check SYSTEM PRIVATE "${DOVRANE_VST3_SDK_DIR}")

get_target_property(DOVRANE_VST3_BUNDLE Dovrane_VST3 JUCE_PLUGIN_ARTEFACT_FILE)
get_target_property(DOVRANE_LV2_BUNDLE Dovrane_LV2 JUCE_PLUGIN_ARTEFACT_FILE)
get_filename_component(DOVRANE_LV2_FOLDER "${DOVRANE_LV2_BUNDLE}" DIRECTORY)

set(DOVRANE_HOST_ENVIRONMENT
  "DOVRANE_VST3_BUNDLE=${DOVRANE_VST3_BUNDLE}"
  "DOVRANE_LV2_FOLDER=${DOVRANE_LV2_FOLDER}"
  "DOVRANE_LV2_URI=${DOVRANE_LV2_URI}"
  "QLX_SKIP_USER_DEFAULT=1")
add_test(NAME host.vst3 COMMAND dovrane_host_check --gtest_filter=Vst3Host.*:Vst3HostEditor.*)
add_test(NAME host.lv2 COMMAND dovrane_host_check --gtest_filter=Lv2Host.*)
# Changes that reach a running instance: the oversampling choice, and the
# values an LV2 host shows.
add_test(NAME host.vst3.live COMMAND dovrane_host_check --gtest_filter=Vst3LiveChanges.*)
add_test(NAME host.lv2.live COMMAND dovrane_host_check --gtest_filter=Lv2LiveChanges.*)
# A stopped transport, offline renders prepared or not, and the host stopping
# processing.
add_test(NAME host.vst3.transport COMMAND dovrane_host_check --gtest_filter=Vst3Transport.*)
add_test(NAME host.lv2.transport COMMAND dovrane_host_check --gtest_filter=Lv2Transport.*)
set_tests_properties(host.vst3 host.lv2 host.vst3.live host.lv2.live host.vst3.transport host.lv2.transport
  PROPERTIES ENVIRONMENT "${DOVRANE_HOST_ENVIRONMENT}" LABELS host TIMEOUT 300)

# lilv's and serd's command-line readers come from Debian's lilv-utils and serdi.
find_program(DOVRANE_LV2INFO lv2info)
find_program(DOVRANE_SERDI serdi)
if(DOVRANE_LV2INFO AND DOVRANE_SERDI)
  add_test(NAME host.lv2info
    COMMAND "${CMAKE_CURRENT_LIST_DIR}/lv2info_check.sh" "${DOVRANE_LV2_FOLDER}" "${DOVRANE_LV2_URI}")
  set_tests_properties(host.lv2info PROPERTIES LABELS host TIMEOUT 120)
else()
  message(STATUS "lv2info or serdi not found: the independent LV2 bundle check is not run")
endif()
