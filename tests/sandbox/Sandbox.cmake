# The temporary preset root that every test of a program runs in (a GoogleTest
# environment), so that no test reads or writes the user's own presets,
# default or preferences. An object library: the environment registers itself
# when its object is linked in, which a static library would leave out.
add_library(dovrane_test_sandbox OBJECT "${CMAKE_CURRENT_LIST_DIR}/SandboxEnvironment.cpp" "${CMAKE_CURRENT_LIST_DIR}/Sandbox.h")
dovrane_link_core(dovrane_test_sandbox)
dovrane_own_sources("${CMAKE_CURRENT_LIST_DIR}/SandboxEnvironment.cpp")
target_include_directories(dovrane_test_sandbox PRIVATE "${PROJECT_SOURCE_DIR}/tests")
target_link_libraries(dovrane_test_sandbox PRIVATE GTest::gtest)

# dovrane_sandboxed_tests(TARGET): the test program of the calling folder, built
# from every source there, linked with the core library and run in the sandbox.
function(dovrane_sandboxed_tests target)
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_LIST_DIR}/*.cpp" "${CMAKE_CURRENT_LIST_DIR}/*.h")
  add_executable(${target} ${sources})
  dovrane_link_core(${target})
  dovrane_own_sources(${sources})
  target_include_directories(${target} PRIVATE "${PROJECT_SOURCE_DIR}/tests")
  target_link_libraries(${target} PRIVATE dovrane_test_sandbox GTest::gtest)
endfunction()
