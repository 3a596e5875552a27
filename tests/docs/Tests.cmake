# The manual shows only pictures that scripts/manual-pictures.sh makes.
add_test(NAME docs.manual_pictures
  COMMAND bash "${CMAKE_CURRENT_LIST_DIR}/manual_pictures_check.sh" "${PROJECT_SOURCE_DIR}")
set_tests_properties(docs.manual_pictures PROPERTIES LABELS docs)
