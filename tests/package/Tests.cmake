# The Debian package, made into a temporary folder and unpacked there: its
# files, its fields, and the unpacked bundles loaded by lilv and by the host
# check (tests/package/package_check.sh). Needs the formats, the tools and
# the icon built, as the test command builds everything first. A sanitizer
# build builds neither the formats nor the tools.
if(DOVRANE_SANITIZER)
  return()
endif()
find_program(DOVRANE_DPKG_DEB dpkg-deb)
if(DOVRANE_DPKG_DEB AND DOVRANE_LV2INFO AND DOVRANE_SERDI)
  add_test(NAME package.deb
    COMMAND "${CMAKE_CURRENT_LIST_DIR}/package_check.sh" "${CMAKE_BINARY_DIR}"
      "${PROJECT_SOURCE_DIR}" "$<TARGET_FILE:dovrane_host_check>" "${DOVRANE_LV2_URI}"
      "${DOVRANE_VST3_BUNDLE}" "${DOVRANE_LV2_BUNDLE}")
  set_tests_properties(package.deb PROPERTIES LABELS "host;package" TIMEOUT 300 RESOURCE_LOCK dovrane_install)
else()
  message(STATUS "dpkg-deb, lv2info or serdi not found: the package check is not run")
endif()

# The install for one user, into a temporary home folder.
add_test(NAME package.user_install
  COMMAND "${CMAKE_CURRENT_LIST_DIR}/user_install_check.sh" "${CMAKE_BINARY_DIR}")
set_tests_properties(package.user_install PROPERTIES LABELS package TIMEOUT 120 RESOURCE_LOCK dovrane_install)
