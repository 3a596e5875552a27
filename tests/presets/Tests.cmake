# The preset files, the preset library and the files they write on disk, in
# the sandbox. Labelled with the plug-in tests, whose part they were.
dovrane_sandboxed_tests(dovrane_presets_tests)
target_link_libraries(dovrane_presets_tests PRIVATE GTest::gtest_main)
gtest_discover_tests(dovrane_presets_tests DISCOVERY_TIMEOUT 120
  PROPERTIES LABELS plugin ENVIRONMENT "QLX_SKIP_USER_DEFAULT=1")
