# The signal engine: plain C++ with no framework dependency, so that its tests
# and benchmarks build in seconds. The renderer that needs JUCE's oversampler
# lives in the plug-in core library.
file(GLOB DOVRANE_ENGINE_SOURCES CONFIGURE_DEPENDS
  "${CMAKE_CURRENT_SOURCE_DIR}/source/engine/*.cpp"
  "${CMAKE_CURRENT_SOURCE_DIR}/source/engine/*.h")
list(FILTER DOVRANE_ENGINE_SOURCES EXCLUDE REGEX "QualityRender\\.(cpp|h)$")

add_library(dovrane_engine STATIC ${DOVRANE_ENGINE_SOURCES})
target_include_directories(dovrane_engine PUBLIC "${CMAKE_CURRENT_SOURCE_DIR}/source")
target_compile_options(dovrane_engine PRIVATE ${DOVRANE_WARNINGS})
set_target_properties(dovrane_engine PROPERTIES POSITION_INDEPENDENT_CODE ON)
find_package(Threads REQUIRED)
target_link_libraries(dovrane_engine PUBLIC Threads::Threads)
