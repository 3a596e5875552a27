# Google Benchmark programs; figures and the commands that reproduce them are
# kept in benchmarks/README.md.
find_package(benchmark QUIET)
if(NOT benchmark_FOUND)
  message(STATUS "Google Benchmark not found: benchmarks are not built")
  return()
endif()
file(GLOB DOVRANE_ENGINE_BENCH_SOURCES CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/benchmarks/engine_*.cpp")
if(DOVRANE_ENGINE_BENCH_SOURCES)
  add_executable(dovrane_engine_bench ${DOVRANE_ENGINE_BENCH_SOURCES})
  target_compile_options(dovrane_engine_bench PRIVATE ${DOVRANE_WARNINGS})
  target_link_libraries(dovrane_engine_bench PRIVATE dovrane_engine benchmark::benchmark benchmark::benchmark_main)
endif()
file(GLOB DOVRANE_PLUGIN_BENCH_SOURCES CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/benchmarks/plugin_*.cpp")
if(DOVRANE_PLUGIN_BENCH_SOURCES AND DOVRANE_BUILD_PLUGIN)
  add_executable(dovrane_plugin_bench ${DOVRANE_PLUGIN_BENCH_SOURCES})
  dovrane_link_core(dovrane_plugin_bench)
  target_link_libraries(dovrane_plugin_bench PRIVATE benchmark::benchmark benchmark::benchmark_main dovrane_editor_session)
  # The host sequences' generator and runner, shared with their test and fuzzer.
  target_sources(dovrane_plugin_bench PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}/tests/sequences/HostSequence.cpp"
    "${CMAKE_CURRENT_SOURCE_DIR}/tests/sequences/HostSequenceRunner.cpp"
    "${CMAKE_CURRENT_SOURCE_DIR}/tests/sequences/HostSequenceRunnerInvariants.cpp")
  target_include_directories(dovrane_plugin_bench PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}/tests")
endif()
