# The editor tests open the real editor and paint it, so they need an X
# display: the test command runs ctest under xvfb-run. They run in the sandbox
# too, and open the editor through the editor session of the tools.
dovrane_sandboxed_tests(dovrane_editor_tests)
target_link_libraries(dovrane_editor_tests PRIVATE dovrane_editor_session)
# The editor tests share one virtual display, and some of them click,
# type and wait for tooltips, which needs the display's keyboard focus: two
# at once take the focus from each other. They run one at a time, beside
# the tests of the other programs.
gtest_discover_tests(dovrane_editor_tests DISCOVERY_TIMEOUT 120
  PROPERTIES LABELS editor ENVIRONMENT "QLX_SKIP_USER_DEFAULT=1" RESOURCE_LOCK virtual_display)
