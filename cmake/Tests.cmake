# Unit tests (GoogleTest): the engine tests link only the plain engine library;
# the plug-in tests link the whole core library.
find_package(GTest REQUIRED)
include(GoogleTest)

file(GLOB DOVRANE_ENGINE_TEST_SOURCES CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/tests/engine/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/tests/engine/*.h")
add_executable(dovrane_engine_tests ${DOVRANE_ENGINE_TEST_SOURCES})
target_compile_options(dovrane_engine_tests PRIVATE ${DOVRANE_WARNINGS})
target_include_directories(dovrane_engine_tests PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}/tests")
target_link_libraries(dovrane_engine_tests PRIVATE dovrane_engine GTest::gtest GTest::gtest_main)
# libebur128 is the independent loudness reference of the engine tests; a
# test build without it would compare nothing, so it is required.
find_package(PkgConfig REQUIRED)
pkg_check_modules(EBUR128 REQUIRED IMPORTED_TARGET libebur128)
target_link_libraries(dovrane_engine_tests PRIVATE PkgConfig::EBUR128)
gtest_discover_tests(dovrane_engine_tests DISCOVERY_TIMEOUT 60 PROPERTIES LABELS engine)

# The paired SSE2 path against the plain path: the engine built a second time
# without SSE2 pairs, one scenario program for each, and a test that requires
# them to give the same bits.
add_library(dovrane_engine_plain STATIC ${DOVRANE_ENGINE_SOURCES})
target_include_directories(dovrane_engine_plain PUBLIC "${CMAKE_CURRENT_SOURCE_DIR}/source")
target_compile_definitions(dovrane_engine_plain PUBLIC DOVRANE_PAIR_SSE2=0)
target_compile_options(dovrane_engine_plain PRIVATE -ffp-contract=off)
target_link_libraries(dovrane_engine_plain PUBLIC Threads::Threads)
foreach(variant IN ITEMS "" "_plain")
  add_executable(dovrane_core_scenarios${variant} tests/engine/differential/CoreScenarios.cpp)
  target_compile_options(dovrane_core_scenarios${variant} PRIVATE ${DOVRANE_WARNINGS})
  target_link_libraries(dovrane_core_scenarios${variant} PRIVATE dovrane_engine${variant})
endforeach()
add_test(NAME engine.simd_matches_plain
  COMMAND "${CMAKE_COMMAND}" "-DSIMD=$<TARGET_FILE:dovrane_core_scenarios>"
    "-DPLAIN=$<TARGET_FILE:dovrane_core_scenarios_plain>"
    -P "${CMAKE_CURRENT_SOURCE_DIR}/tests/engine/differential/CompareScenarios.cmake")
set_tests_properties(engine.simd_matches_plain PROPERTIES LABELS engine TIMEOUT 600)

if(DOVRANE_BUILD_PLUGIN)
  file(GLOB DOVRANE_PLUGIN_TEST_SOURCES CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/tests/plugin/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/tests/plugin/*.h"
    "${CMAKE_CURRENT_SOURCE_DIR}/tests/presets/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/tests/sandbox/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/tests/sandbox/*.h")
  add_executable(dovrane_plugin_tests ${DOVRANE_PLUGIN_TEST_SOURCES})
  dovrane_link_core(dovrane_plugin_tests)
  dovrane_own_sources(${DOVRANE_PLUGIN_TEST_SOURCES})
  target_include_directories(dovrane_plugin_tests PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}/tests")
  target_link_libraries(dovrane_plugin_tests PRIVATE GTest::gtest PkgConfig::EBUR128)
  gtest_discover_tests(dovrane_plugin_tests DISCOVERY_TIMEOUT 120
    PROPERTIES LABELS plugin ENVIRONMENT "QLX_SKIP_USER_DEFAULT=1")

  # The editor tests open the real editor and paint it, so they need an X
  # display: the test command runs ctest under xvfb-run. They share the
  # plug-in tests' temporary preset root.
  file(GLOB DOVRANE_EDITOR_TEST_SOURCES CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/tests/editor/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/tests/editor/*.h")
  list(APPEND DOVRANE_EDITOR_TEST_SOURCES "${CMAKE_CURRENT_SOURCE_DIR}/tests/sandbox/SandboxEnvironment.cpp")
  add_executable(dovrane_editor_tests ${DOVRANE_EDITOR_TEST_SOURCES})
  dovrane_link_core(dovrane_editor_tests)
  dovrane_own_sources(${DOVRANE_EDITOR_TEST_SOURCES})
  target_include_directories(dovrane_editor_tests PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}/tests")
  target_link_libraries(dovrane_editor_tests PRIVATE GTest::gtest dovrane_editor_session)
  # The editor tests share one virtual display, and some of them click,
  # type and wait for tooltips, which needs the display's keyboard focus: two
  # at once take the focus from each other. They run one at a time, beside
  # the tests of the other programs.
  gtest_discover_tests(dovrane_editor_tests DISCOVERY_TIMEOUT 120
    PROPERTIES LABELS editor ENVIRONMENT "QLX_SKIP_USER_DEFAULT=1" RESOURCE_LOCK virtual_display)

  # The host checks load the bundles into JUCE's own hosting code. A
  # sanitizer build has them only on request: the bundles and a second copy
  # of JUCE's hosting code cost minutes of a cold build there.
  if(NOT DOVRANE_SANITIZER OR DOVRANE_SANITIZER_HOST_CHECKS)
    include(HostChecks)
    # The package holds every format and tool, which a sanitizer build does
    # not build.
    if(NOT DOVRANE_SANITIZER)
      include(PackageCheck)
    endif()
  endif()
endif()

# It interposes glibc's allocator and lock functions, so it is built on Linux.
if(DOVRANE_BUILD_PLUGIN AND NOT DOVRANE_SANITIZER AND CMAKE_SYSTEM_NAME STREQUAL "Linux")
  # Replacing malloc does not mix with the sanitizers' own allocators.
  # The audio thread must neither allocate nor lock nor block: this program
  # replaces the allocation functions and interposes the lock primitives.
  # The host call sequences run here too, so that their audio side is watched.
  file(GLOB DOVRANE_REALTIME_TEST_SOURCES CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/tests/realtime/*.cpp"
    "${CMAKE_CURRENT_SOURCE_DIR}/tests/sequences/*.cpp")
  add_executable(dovrane_realtime_tests ${DOVRANE_REALTIME_TEST_SOURCES})
  dovrane_link_core(dovrane_realtime_tests)
  dovrane_own_sources(${DOVRANE_REALTIME_TEST_SOURCES})
  target_include_directories(dovrane_realtime_tests PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}/tests")
  target_link_libraries(dovrane_realtime_tests PRIVATE GTest::gtest ${CMAKE_DL_LIBS})
  gtest_discover_tests(dovrane_realtime_tests DISCOVERY_TIMEOUT 120
    PROPERTIES LABELS realtime ENVIRONMENT "QLX_SKIP_USER_DEFAULT=1")
endif()

# The manual shows only pictures that scripts/manual-pictures.sh makes.
add_test(NAME docs.manual_pictures
  COMMAND bash "${CMAKE_CURRENT_SOURCE_DIR}/tests/docs/manual_pictures_check.sh" "${CMAKE_CURRENT_SOURCE_DIR}")
set_tests_properties(docs.manual_pictures PROPERTIES LABELS docs)
