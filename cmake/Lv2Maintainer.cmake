# Run after JUCE's LV2 helper has written the bundle's Turtle data
# (cmake -DTTL=<bundle>/dsp.ttl -P Lv2Maintainer.cmake).
#
# JUCE writes the maintainer's e-mail as "foaf:mbox <COMPANY_EMAIL> ;" whether
# or not one is set. With none set, the empty IRI "<>" resolves to the Turtle
# file itself, and hosts show the bundle's own file as the author's e-mail
# (lv2info: "Author Email: file:///.../dsp.ttl"). No maker e-mail is
# published, so the empty property is left out; an e-mail given to
# juce_add_plugin (COMPANY_EMAIL "mailto:...") is kept as JUCE writes it.
if(NOT TTL OR NOT EXISTS "${TTL}")
  message(FATAL_ERROR "Lv2Maintainer.cmake: no Turtle file at '${TTL}'")
endif()
file(READ "${TTL}" text)
string(REGEX REPLACE "[ \t]*foaf:mbox[ \t]*<>[ \t]*;[ \t]*\n" "" cleaned "${text}")
if(NOT cleaned STREQUAL text)
  file(WRITE "${TTL}" "${cleaned}")
endif()
