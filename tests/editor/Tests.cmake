# The editor tests open the real editor and paint it, so they need an X
# display: the test command runs ctest under xvfb-run. They run in the sandbox
# too, and open the editor through the editor session of the tools.
file(GLOB DOVRANE_EDITOR_TEST_SOURCES CONFIGURE_DEPENDS "${CMAKE_CURRENT_LIST_DIR}/*.cpp" "${CMAKE_CURRENT_LIST_DIR}/*.h")
add_executable(dovrane_editor_tests ${DOVRANE_EDITOR_TEST_SOURCES})
dovrane_link_core(dovrane_editor_tests)
dovrane_own_sources(${DOVRANE_EDITOR_TEST_SOURCES})
target_include_directories(dovrane_editor_tests PRIVATE "${PROJECT_SOURCE_DIR}/tests")
target_link_libraries(dovrane_editor_tests PRIVATE dovrane_test_sandbox GTest::gtest dovrane_editor_session)
# The editor tests share one virtual display, and some of them click,
# type and wait for tooltips, which needs the display's keyboard focus: two
# at once take the focus from each other. They run one at a time, beside
# the tests of the other programs.
gtest_discover_tests(dovrane_editor_tests DISCOVERY_TIMEOUT 120
  PROPERTIES LABELS editor ENVIRONMENT "QLX_SKIP_USER_DEFAULT=1" RESOURCE_LOCK virtual_display)
