# Run with cmake -P. Configures and builds a one-file project the way JUCE's
# helper-tool bootstrap does when the framework is built from a source tree:
# the compiler launcher is handed on to a nested CMake run as one
# unquoted -DCMAKE_C_COMPILER_LAUNCHER=... and -DCMAKE_CXX_COMPILER_LAUNCHER=...
# argument. A launcher that is not a single program falls apart into stray
# arguments there.
#
# Expects C_LAUNCHER and LAUNCHER (either may be empty), CXX_COMPILER,
# GENERATOR and WORK_DIR.
foreach(required CXX_COMPILER GENERATOR WORK_DIR)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "${required} is not set")
  endif()
endforeach()

file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}/source")
file(WRITE "${WORK_DIR}/source/CMakeLists.txt"
  "cmake_minimum_required(VERSION 3.22)\nproject(LauncherHandOn LANGUAGES CXX)\nadd_library(one STATIC one.cpp)\n")
file(WRITE "${WORK_DIR}/source/one.cpp" "int one() { return 1; }\n")

execute_process(
  COMMAND "${CMAKE_COMMAND}"
    "-S${WORK_DIR}/source"
    "-B${WORK_DIR}/build"
    "-G${GENERATOR}"
    "-DCMAKE_CXX_COMPILER=${CXX_COMPILER}"
    # Unquoted on purpose: this is how the bootstrap passes them.
    -DCMAKE_C_COMPILER_LAUNCHER=${C_LAUNCHER}
    -DCMAKE_CXX_COMPILER_LAUNCHER=${LAUNCHER}
  RESULT_VARIABLE configured)
if(NOT configured EQUAL 0)
  message(FATAL_ERROR "the nested configure failed with the launcher \"${LAUNCHER}\"")
endif()

execute_process(COMMAND "${CMAKE_COMMAND}" --build "${WORK_DIR}/build" RESULT_VARIABLE built)
if(NOT built EQUAL 0)
  message(FATAL_ERROR "the nested build failed with the launcher \"${LAUNCHER}\"")
endif()
file(REMOVE_RECURSE "${WORK_DIR}")
