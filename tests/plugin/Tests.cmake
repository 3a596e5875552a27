# The processor's tests link the whole core library and run in the sandbox.
file(GLOB DOVRANE_PLUGIN_TEST_SOURCES CONFIGURE_DEPENDS "${CMAKE_CURRENT_LIST_DIR}/*.cpp" "${CMAKE_CURRENT_LIST_DIR}/*.h")
add_executable(dovrane_plugin_tests ${DOVRANE_PLUGIN_TEST_SOURCES})
dovrane_link_core(dovrane_plugin_tests)
dovrane_own_sources(${DOVRANE_PLUGIN_TEST_SOURCES})
target_include_directories(dovrane_plugin_tests PRIVATE "${PROJECT_SOURCE_DIR}/tests")
target_link_libraries(dovrane_plugin_tests PRIVATE dovrane_test_sandbox GTest::gtest PkgConfig::EBUR128)
gtest_discover_tests(dovrane_plugin_tests DISCOVERY_TIMEOUT 120
  PROPERTIES LABELS plugin ENVIRONMENT "QLX_SKIP_USER_DEFAULT=1")
