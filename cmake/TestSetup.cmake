# What the unit tests of every folder build on: GoogleTest, and libebur128, the
# independent loudness reference of the engine and plug-in tests. A test build
# without the reference would compare nothing, so it is required.
find_package(GTest REQUIRED)
include(GoogleTest)
find_package(PkgConfig REQUIRED)
pkg_check_modules(EBUR128 REQUIRED IMPORTED_TARGET libebur128)
