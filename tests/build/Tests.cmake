# The compiler launcher must survive being handed on to a nested CMake run, as
# JUCE's bootstrap does when the framework comes from a source tree.
add_test(NAME build.launcher_hand_on
  COMMAND "${CMAKE_COMMAND}"
    "-DC_LAUNCHER=${CMAKE_C_COMPILER_LAUNCHER}"
    "-DLAUNCHER=${CMAKE_CXX_COMPILER_LAUNCHER}"
    "-DCXX_COMPILER=${CMAKE_CXX_COMPILER}"
    "-DGENERATOR=${CMAKE_GENERATOR}"
    "-DWORK_DIR=${CMAKE_BINARY_DIR}/launcher-hand-on"
    -P "${CMAKE_CURRENT_LIST_DIR}/LauncherHandOn.cmake")
set_tests_properties(build.launcher_hand_on PROPERTIES LABELS build TIMEOUT 120)
