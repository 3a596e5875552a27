# Command-line tools. Both run the processor of the core library, exactly as
# the plug-in formats do, and share one small library (tools/common): the
# option table and its parsers, the sound options and the host's block loop,
# audio files and the generated demo.
file(GLOB DOVRANE_TOOLS_COMMON_SOURCES CONFIGURE_DEPENDS
  "${CMAKE_CURRENT_SOURCE_DIR}/tools/common/*.cpp"
  "${CMAKE_CURRENT_SOURCE_DIR}/tools/common/*.h")
add_library(dovrane_tools_common STATIC ${DOVRANE_TOOLS_COMMON_SOURCES})
dovrane_link_core(dovrane_tools_common)
dovrane_own_sources(${DOVRANE_TOOLS_COMMON_SOURCES})
target_include_directories(dovrane_tools_common PUBLIC
  "${CMAKE_CURRENT_SOURCE_DIR}/source"
  "${CMAKE_CURRENT_SOURCE_DIR}/tools/common")
target_link_libraries(dovrane_tools_common PUBLIC Threads::Threads)

# dovrane-render renders audio files, one or a batch.
file(GLOB DOVRANE_RENDER_SOURCES CONFIGURE_DEPENDS
  "${CMAKE_CURRENT_SOURCE_DIR}/tools/render/*.cpp"
  "${CMAKE_CURRENT_SOURCE_DIR}/tools/render/*.h")
add_executable(dovrane-render ${DOVRANE_RENDER_SOURCES})
dovrane_link_core(dovrane-render)
dovrane_own_sources(${DOVRANE_RENDER_SOURCES})
target_link_libraries(dovrane-render PRIVATE dovrane_tools_common)

# dovrane-snapshot opens the real editor offscreen and writes a picture of it.
# The session that drives the editor is a library of its own: the editor tests
# and the plug-in benchmark open, resize, click and paint the editor with it.
add_library(dovrane_editor_session STATIC
  "${CMAKE_CURRENT_SOURCE_DIR}/tools/session/EditorSession.cpp"
  "${CMAKE_CURRENT_SOURCE_DIR}/tools/session/EditorSession.h")
dovrane_link_core(dovrane_editor_session)
target_link_libraries(dovrane_editor_session PUBLIC ${CMAKE_DL_LIBS})
target_include_directories(dovrane_editor_session PUBLIC
  "${CMAKE_CURRENT_SOURCE_DIR}/source"
  "${CMAKE_CURRENT_SOURCE_DIR}/tools/session")
dovrane_own_sources("${CMAKE_CURRENT_SOURCE_DIR}/tools/session/EditorSession.cpp")

add_executable(dovrane-snapshot
  "${CMAKE_CURRENT_SOURCE_DIR}/tools/snapshot/SnapshotMain.cpp"
  "${CMAKE_CURRENT_SOURCE_DIR}/tools/snapshot/SnapshotOptions.cpp"
  "${CMAKE_CURRENT_SOURCE_DIR}/tools/snapshot/SnapshotOptions.h")
dovrane_link_core(dovrane-snapshot)
target_link_libraries(dovrane-snapshot PRIVATE dovrane_tools_common dovrane_editor_session)
dovrane_own_sources(
  "${CMAKE_CURRENT_SOURCE_DIR}/tools/snapshot/SnapshotMain.cpp"
  "${CMAKE_CURRENT_SOURCE_DIR}/tools/snapshot/SnapshotOptions.cpp")
