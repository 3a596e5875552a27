# The audio thread must neither allocate nor lock nor block: this program
# replaces the allocation functions and interposes the lock primitives.
# The host call sequences (tests/sequences) run here too, so that their audio
# side is watched. It interposes glibc's allocator and lock functions, so it
# is built on Linux, and replacing malloc does not mix with the sanitizers'
# own allocators.
if(DOVRANE_SANITIZER OR NOT CMAKE_SYSTEM_NAME STREQUAL "Linux")
  return()
endif()
file(GLOB DOVRANE_REALTIME_TEST_SOURCES CONFIGURE_DEPENDS "${CMAKE_CURRENT_LIST_DIR}/*.cpp"
  "${PROJECT_SOURCE_DIR}/tests/sequences/*.cpp")
add_executable(dovrane_realtime_tests ${DOVRANE_REALTIME_TEST_SOURCES})
dovrane_link_core(dovrane_realtime_tests)
dovrane_own_sources(${DOVRANE_REALTIME_TEST_SOURCES})
target_include_directories(dovrane_realtime_tests PRIVATE "${PROJECT_SOURCE_DIR}/tests")
target_link_libraries(dovrane_realtime_tests PRIVATE GTest::gtest ${CMAKE_DL_LIBS})
gtest_discover_tests(dovrane_realtime_tests DISCOVERY_TIMEOUT 120
  PROPERTIES LABELS realtime ENVIRONMENT "QLX_SKIP_USER_DEFAULT=1")
