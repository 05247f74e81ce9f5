# cmake --install on Linux: the program, the udev rule without which only
# root can open the units' hidraw nodes, the man page and the user guides.
# udev reads rules from /usr/local/lib/udev/rules.d as well as from /usr/lib
# and /etc. The Debian package installs the same under /usr.
include(GNUInstallDirs)

install(TARGETS portpoll RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
set(PORTPOLL_UDEV_RULES_DIR lib/udev/rules.d CACHE STRING
  "Where cmake --install puts the udev rule: under the prefix, or an absolute path")
install(FILES ${CMAKE_CURRENT_LIST_DIR}/60-portpoll-usb-io2.rules
  DESTINATION ${PORTPOLL_UDEV_RULES_DIR})

# Debian wants manuals and changelogs compressed, without a name or time in
# the gzip header so that a rebuild makes the same bytes.
function(portpoll_gzip source output)
  add_custom_command(OUTPUT ${output}
    COMMAND gzip -9 -n -c ${source} > ${output}
    DEPENDS ${source} VERBATIM)
endfunction()
set(PORTPOLL_MAN_PAGE ${CMAKE_CURRENT_BINARY_DIR}/portpoll.1.gz)
set(PORTPOLL_CHANGELOG ${CMAKE_CURRENT_BINARY_DIR}/changelog.Debian.gz)
portpoll_gzip(${PROJECT_SOURCE_DIR}/docs/portpoll.1 ${PORTPOLL_MAN_PAGE})
portpoll_gzip(${CMAKE_CURRENT_LIST_DIR}/debian/changelog ${PORTPOLL_CHANGELOG})
add_custom_target(portpoll_compressed_docs ALL
  DEPENDS ${PORTPOLL_MAN_PAGE} ${PORTPOLL_CHANGELOG})

install(FILES ${PORTPOLL_MAN_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/README.ja.md
              ${CMAKE_CURRENT_LIST_DIR}/debian/copyright
  DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The Debian changelog only belongs in the package (see cmake/packaging.cmake).
install(FILES ${PORTPOLL_CHANGELOG} DESTINATION ${CMAKE_INSTALL_DOCDIR}
  COMPONENT debian EXCLUDE_FROM_ALL)
