# The processor's tests link the whole core library and run in the sandbox.
dovrane_sandboxed_tests(dovrane_plugin_tests)
target_link_libraries(dovrane_plugin_tests PRIVATE PkgConfig::EBUR128)
gtest_discover_tests(dovrane_plugin_tests DISCOVERY_TIMEOUT 120
  PROPERTIES LABELS plugin ENVIRONMENT "QLX_SKIP_USER_DEFAULT=1")
