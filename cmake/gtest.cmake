# GoogleTest for the test executables.
find_package(GTest REQUIRED)
include(GoogleTest)
