# The packages cpack makes in the build tree's package/ folder, each with
# its SHA-256 beside it: on Windows one zip per architecture, holding
# portpoll.exe, the READMEs, the licence and the changelog at its top
# level; on Linux a Debian package. Two clones of one commit pack the same
# bytes.
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
set(CPACK_PACKAGE_CHECKSUM SHA256)
set(CPACK_PORTPOLL_SOURCE_DIR ${PROJECT_SOURCE_DIR})
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/release/source_date.cmake)
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/release/fixed_modes.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/release/same_package.cmake)

# Set for a release: where users reach the project.
set(PORTPOLL_CONTACT "portpoll maintainers <maintainers@portpoll.invalid>" CACHE STRING
  "Who answers for the release: the package's Maintainer and the copyright file's Upstream-Contact")
set(PORTPOLL_HOMEPAGE "https://portpoll.invalid/" CACHE STRING
  "The project's home page: the package's Homepage")
set(CPACK_PACKAGE_CONTACT ${PORTPOLL_CONTACT})
include(${PROJECT_SOURCE_DIR}/cmake/release/release_readme.cmake)
portpoll_release_readmes(${CMAKE_BINARY_DIR}/release-docs PORTPOLL_RELEASE_READMES)

if(WIN32)
  # Installing builds what it installs (see packaging/linux/install.cmake).
  install(CODE "execute_process(COMMAND \"${CMAKE_COMMAND}\" --build \"${CMAKE_BINARY_DIR}\"
    --target portpoll COMMAND_ERROR_IS_FATAL ANY)")
  install(TARGETS portpoll RUNTIME DESTINATION .)
  install(FILES ${PORTPOLL_RELEASE_READMES} ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/CHANGELOG.md
    DESTINATION .)
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(PORTPOLL_PACKAGE_ARCH x64)
  else()
    set(PORTPOLL_PACKAGE_ARCH x86)
  endif()
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME portpoll-${PROJECT_VERSION}-windows-${PORTPOLL_PACKAGE_ARCH})
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
else()
  # Installed under /usr whatever cmake --install's prefix is.
  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  # Everything cmake --install puts in place, and the Debian changelog.
  set(CPACK_INSTALL_CMAKE_PROJECTS
    "${CMAKE_BINARY_DIR};${PROJECT_NAME};ALL;/"
    "${CMAKE_BINARY_DIR};${PROJECT_NAME};debian;/")
  set(CPACK_STRIP_FILES ON)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${PORTPOLL_HOMEPAGE})
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "poll the port levels of USB-IO2 units")
  set(CPACK_PACKAGE_DESCRIPTION "portpoll finds the attached USB-IO2 units (HID devices 1352:0120 and
1352:0121), polls up to four of them for a number of cycles and prints
each reply's two port bytes as one comma-separated line.

The package holds the program, its manual pages in English and Japanese
and a udev rule that lets the user at the seat and the group plugdev open
the units.")
  set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
    ${PROJECT_SOURCE_DIR}/packaging/linux/debian/postinst
    ${PROJECT_SOURCE_DIR}/packaging/linux/debian/postrm)
  set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
endif()
include(CPack)
