# Runs the built tools on small generated files, as a user would, and tests
# the shared option parser on its own.
file(GLOB DOVRANE_TOOLS_TEST_SOURCES CONFIGURE_DEPENDS "${CMAKE_CURRENT_LIST_DIR}/*.cpp" "${CMAKE_CURRENT_LIST_DIR}/*.h")
add_executable(dovrane_tools_tests ${DOVRANE_TOOLS_TEST_SOURCES})
dovrane_link_core(dovrane_tools_tests)
dovrane_own_sources(${DOVRANE_TOOLS_TEST_SOURCES})
target_link_libraries(dovrane_tools_tests PRIVATE dovrane_tools_common GTest::gtest GTest::gtest_main)
target_include_directories(dovrane_tools_tests PRIVATE "${PROJECT_SOURCE_DIR}/tests")
target_compile_definitions(dovrane_tools_tests PRIVATE DOVRANE_RENDER_PATH="$<TARGET_FILE:dovrane-render>"
  DOVRANE_SNAPSHOT_PATH="$<TARGET_FILE:dovrane-snapshot>"
  DOVRANE_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
add_dependencies(dovrane_tools_tests dovrane-render dovrane-snapshot)
gtest_discover_tests(dovrane_tools_tests DISCOVERY_TIMEOUT 60 PROPERTIES LABELS tools)
