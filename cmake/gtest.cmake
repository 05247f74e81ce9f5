# GoogleTest for the test executables: the system's on Linux; for Windows,
# built with the cross compiler from the source that Debian ships.
if(WIN32)
  set(PORTPOLL_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest source to build")
  if(NOT EXISTS ${PORTPOLL_GTEST_SOURCE}/CMakeLists.txt)
    message(FATAL_ERROR "No GoogleTest source in ${PORTPOLL_GTEST_SOURCE} (package googletest)")
  endif()
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(${PORTPOLL_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest
                   EXCLUDE_FROM_ALL SYSTEM)
else()
  find_package(GTest REQUIRED)
endif()
include(GoogleTest)
