# The signal engine: plain C++ with no framework dependency, so that its tests
# and benchmarks build in seconds. The renderer that needs JUCE's oversampler
# lives in the plug-in core library (source/render).
file(GLOB DOVRANE_ENGINE_SOURCES CONFIGURE_DEPENDS
  "${CMAKE_CURRENT_SOURCE_DIR}/source/engine/*.cpp"
  "${CMAKE_CURRENT_SOURCE_DIR}/source/engine/*.h")

add_library(dovrane_engine STATIC ${DOVRANE_ENGINE_SOURCES})
target_include_directories(dovrane_engine PUBLIC "${CMAKE_CURRENT_SOURCE_DIR}/source")
target_compile_options(dovrane_engine PRIVATE ${DOVRANE_WARNINGS})
set_target_properties(dovrane_engine PROPERTIES POSITION_INDEPENDENT_CODE ON)
find_package(Threads REQUIRED)
target_link_libraries(dovrane_engine PUBLIC Threads::Threads)

# The engine's results are the same bits on every vector path: no fused
# multiply-add, even where a compiler would contract a * b + c by itself.
include(CheckCXXCompilerFlag)
target_compile_options(dovrane_engine PRIVATE -ffp-contract=off)

# The four-wide passes: one file built for AVX2 (without FMA), called only
# where the processor has it. The DOVRANE_WIDE_AVX2 switch is public so that
# the differential test can force each path.
check_cxx_compiler_flag("-mavx2 -mno-fma" DOVRANE_HAS_AVX2_FLAG)
if(DOVRANE_HAS_AVX2_FLAG AND CMAKE_SYSTEM_PROCESSOR MATCHES "x86_64|AMD64|amd64")
  set_source_files_properties("${CMAKE_CURRENT_SOURCE_DIR}/source/engine/WideStagesAvx2.cpp"
    PROPERTIES COMPILE_OPTIONS "-mavx2;-mno-fma")
  target_compile_definitions(dovrane_engine PUBLIC DOVRANE_WIDE_AVX2=1)
endif()
