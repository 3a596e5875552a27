# Compiler launcher and the warning set for the project's own sources.
find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  # Paths relative to the source tree let every build folder and every clone
  # share one cache of JUCE's module objects.
  set(DOVRANE_LAUNCHER "${CMAKE_COMMAND}" -E env "CCACHE_BASEDIR=${CMAKE_SOURCE_DIR}" "CCACHE_NOHASHDIR=1" "${CCACHE_PROGRAM}")
  set(CMAKE_C_COMPILER_LAUNCHER ${DOVRANE_LAUNCHER})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${DOVRANE_LAUNCHER})
endif()

# JUCE's module sources are compiled inside our targets, so warnings are set
# per source file: our code gets the full set, the framework's code keeps its own.
set(DOVRANE_WARNINGS -Wall -Wextra -Wshadow -Wnon-virtual-dtor -Wconversion -Wno-sign-conversion)

function(dovrane_own_sources)
  set_source_files_properties(${ARGN} PROPERTIES COMPILE_OPTIONS "${DOVRANE_WARNINGS}")
endfunction()
