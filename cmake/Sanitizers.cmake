# Sanitizer builds: -DDOVRANE_SANITIZER=address (address and undefined
# behaviour) or -DDOVRANE_SANITIZER=thread. Everything, JUCE's modules
# included, is compiled with the sanitizer so that its reports are complete.
set(DOVRANE_SANITIZER "" CACHE STRING "Sanitizer build: empty, address or thread")
# The host checks (the plug-in formats loaded by JUCE's hosting code, all of
# it instrumented) in a sanitizer build too.
option(DOVRANE_SANITIZER_HOST_CHECKS "Build and run the host checks in a sanitizer build" OFF)

if(DOVRANE_SANITIZER STREQUAL "address")
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
elseif(DOVRANE_SANITIZER STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
elseif(NOT DOVRANE_SANITIZER STREQUAL "")
  message(FATAL_ERROR "DOVRANE_SANITIZER must be empty, address or thread")
endif()
