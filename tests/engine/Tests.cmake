# The engine tests link only the plain engine library.
file(GLOB DOVRANE_ENGINE_TEST_SOURCES CONFIGURE_DEPENDS "${CMAKE_CURRENT_LIST_DIR}/*.cpp" "${CMAKE_CURRENT_LIST_DIR}/*.h")
add_executable(dovrane_engine_tests ${DOVRANE_ENGINE_TEST_SOURCES})
target_compile_options(dovrane_engine_tests PRIVATE ${DOVRANE_WARNINGS})
target_include_directories(dovrane_engine_tests PRIVATE "${PROJECT_SOURCE_DIR}/tests")
target_link_libraries(dovrane_engine_tests PRIVATE dovrane_engine GTest::gtest GTest::gtest_main PkgConfig::EBUR128)
gtest_discover_tests(dovrane_engine_tests DISCOVERY_TIMEOUT 60 PROPERTIES LABELS engine)

# The paired SSE2 path against the plain path: the engine built a second time
# without SSE2 pairs, one scenario program for each, and a test that requires
# them to give the same bits.
add_library(dovrane_engine_plain STATIC ${DOVRANE_ENGINE_SOURCES})
target_include_directories(dovrane_engine_plain PUBLIC "${PROJECT_SOURCE_DIR}/source")
target_compile_definitions(dovrane_engine_plain PUBLIC DOVRANE_PAIR_SSE2=0)
target_compile_options(dovrane_engine_plain PRIVATE -ffp-contract=off)
target_link_libraries(dovrane_engine_plain PUBLIC Threads::Threads)
foreach(variant IN ITEMS "" "_plain")
  add_executable(dovrane_core_scenarios${variant} "${CMAKE_CURRENT_LIST_DIR}/differential/CoreScenarios.cpp")
  target_compile_options(dovrane_core_scenarios${variant} PRIVATE ${DOVRANE_WARNINGS})
  target_link_libraries(dovrane_core_scenarios${variant} PRIVATE dovrane_engine${variant})
endforeach()
add_test(NAME engine.simd_matches_plain
  COMMAND "${CMAKE_COMMAND}" "-DSIMD=$<TARGET_FILE:dovrane_core_scenarios>"
    "-DPLAIN=$<TARGET_FILE:dovrane_core_scenarios_plain>"
    -P "${CMAKE_CURRENT_LIST_DIR}/differential/CompareScenarios.cmake")
set_tests_properties(engine.simd_matches_plain PROPERTIES LABELS engine TIMEOUT 600)
