# The preset files, the preset library and the files they write on disk, in
# the sandbox. Labelled with the plug-in tests, whose part they were.
file(GLOB DOVRANE_PRESETS_TEST_SOURCES CONFIGURE_DEPENDS "${CMAKE_CURRENT_LIST_DIR}/*.cpp" "${CMAKE_CURRENT_LIST_DIR}/*.h")
add_executable(dovrane_presets_tests ${DOVRANE_PRESETS_TEST_SOURCES})
dovrane_link_core(dovrane_presets_tests)
dovrane_own_sources(${DOVRANE_PRESETS_TEST_SOURCES})
target_include_directories(dovrane_presets_tests PRIVATE "${PROJECT_SOURCE_DIR}/tests")
target_link_libraries(dovrane_presets_tests PRIVATE dovrane_test_sandbox GTest::gtest GTest::gtest_main)
gtest_discover_tests(dovrane_presets_tests DISCOVERY_TIMEOUT 120
  PROPERTIES LABELS plugin ENVIRONMENT "QLX_SKIP_USER_DEFAULT=1")
