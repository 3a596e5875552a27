# Compiler launcher and the warning set for the project's own sources.
find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  # One script that sets ccache's path options and runs it: a launcher made
  # of several words would fall apart where JUCE hands it on.
  set(DOVRANE_LAUNCHER "${CMAKE_BINARY_DIR}/ccache-launcher.sh")
  configure_file("${CMAKE_CURRENT_LIST_DIR}/ccache-launcher.sh.in" "${DOVRANE_LAUNCHER}" @ONLY
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  set(CMAKE_C_COMPILER_LAUNCHER "${DOVRANE_LAUNCHER}")
  set(CMAKE_CXX_COMPILER_LAUNCHER "${DOVRANE_LAUNCHER}")
endif()

# JUCE's module sources are compiled inside our targets, so warnings are set
# per source file: our code gets the full set, the framework's code keeps its own.
set(DOVRANE_WARNINGS -Wall -Wextra -Wshadow -Wnon-virtual-dtor -Wconversion -Wno-sign-conversion)

function(dovrane_own_sources)
  set_source_files_properties(${ARGN} PROPERTIES COMPILE_OPTIONS "${DOVRANE_WARNINGS}")
endfunction()
