# libFuzzer targets for the two readers of data from outside, preset texts and
# the state blocks a host hands back, and for host call sequences (the
# generator the seeded sequence test shares). They need clang's fuzzer runtime, and
# they instrument the whole core library (JUCE's module code included) with
# the address and undefined-behaviour sanitizers, so they belong in a build
# folder of their own: scripts/fuzz.sh makes one and runs them.
option(DOVRANE_BUILD_FUZZERS "Build the libFuzzer targets (clang only, instruments the core library)" OFF)

if(DOVRANE_BUILD_FUZZERS)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(WARNING "DOVRANE_BUILD_FUZZERS needs clang; the fuzzers are not built")
  elseif(NOT TARGET Dovrane)
    message(WARNING "DOVRANE_BUILD_FUZZERS needs DOVRANE_BUILD_PLUGIN; the fuzzers are not built")
  else()
    # Undefined behaviour stops the run like a crash, so that it is reported.
    # Long soak runs of the host sequence fuzzer may leave the sanitizers out
    # (DOVRANE_FUZZ_SANITIZE=OFF), and the core library's coverage too
    # (DOVRANE_FUZZ_CORE_COVERAGE=OFF: the generator's own decisions still
    # guide the fuzzer): its promises are its own checks, the sanitizers make a
    # sequence some twenty times slower, and the comparison tracing of JUCE's
    # string code takes a third of what is left.
    option(DOVRANE_FUZZ_SANITIZE "Instrument the fuzzers with the address and undefined-behaviour sanitizers" ON)
    option(DOVRANE_FUZZ_CORE_COVERAGE "Instrument the core library for the fuzzers' coverage" ON)
    set(DOVRANE_SANITIZE -fno-omit-frame-pointer)
    if(DOVRANE_FUZZ_SANITIZE)
      list(APPEND DOVRANE_SANITIZE -fsanitize=address,undefined -fno-sanitize-recover=undefined)
    endif()

    foreach(library Dovrane dovrane_engine)
      target_compile_options(${library} PRIVATE ${DOVRANE_SANITIZE})
      if(DOVRANE_FUZZ_CORE_COVERAGE)
        target_compile_options(${library} PRIVATE -fsanitize=fuzzer-no-link)
      endif()
      target_link_options(${library} INTERFACE ${DOVRANE_SANITIZE})
    endforeach()

    # dovrane_add_fuzzer(TARGET SOURCE [MORE_SOURCES...]), paths from the project folder.
    function(dovrane_add_fuzzer target)
      list(TRANSFORM ARGN PREPEND "${PROJECT_SOURCE_DIR}/" OUTPUT_VARIABLE sources)
      add_executable(${target} ${sources})
      dovrane_link_core(${target})
      dovrane_own_sources(${sources})
      target_include_directories(${target} PRIVATE "${PROJECT_SOURCE_DIR}/tests")
      target_compile_options(${target} PRIVATE ${DOVRANE_SANITIZE} -fsanitize=fuzzer)
      target_link_options(${target} PRIVATE ${DOVRANE_SANITIZE} -fsanitize=fuzzer)
    endfunction()

    dovrane_add_fuzzer(dovrane_fuzz_preset tests/fuzz/PresetFuzzer.cpp)
    dovrane_add_fuzzer(dovrane_fuzz_state tests/fuzz/StateFuzzer.cpp)
    dovrane_add_fuzzer(dovrane_fuzz_sequence tests/fuzz/HostSequenceFuzzer.cpp tests/sequences/HostSequence.cpp
      tests/sequences/HostSequenceRunner.cpp tests/sequences/HostSequenceRunnerInvariants.cpp)
  endif()
endif()
