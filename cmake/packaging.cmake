# The Windows package: one zip per architecture, holding portpoll.exe and
# the README at its top level. Made by cpack in the build tree.
install(TARGETS portpoll RUNTIME DESTINATION .)
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION .)

if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(PORTPOLL_PACKAGE_ARCH x64)
else()
  set(PORTPOLL_PACKAGE_ARCH x86)
endif()
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_FILE_NAME portpoll-${PROJECT_VERSION}-windows-${PORTPOLL_PACKAGE_ARCH})
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
include(CPack)
