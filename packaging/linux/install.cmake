# cmake --install on Linux: the program, the udev rule without which only
# root can open the units' hidraw nodes, the man page and the user guides.
# udev reads rules from /usr/local/lib/udev/rules.d as well as from /usr/lib
# and /etc. The Debian package installs the same under /usr.
include(GNUInstallDirs)

# cmake --install builds what it installs, so that it works after a build of
# less than everything (scripts/demo builds portpoll-sim only).
install(CODE "execute_process(COMMAND \"${CMAKE_COMMAND}\" --build \"${CMAKE_BINARY_DIR}\"
  --target portpoll portpoll_compressed_docs COMMAND_ERROR_IS_FATAL ANY)")

install(TARGETS portpoll RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# A stripping install (the package's) also drops the compilers' notes, as
# Debian's own packages do.
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    execute_process(COMMAND ${CMAKE_STRIP} --remove-section=.comment --remove-section=.note
      \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/portpoll\"
      COMMAND_ERROR_IS_FATAL ANY)
  endif()")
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
set(PORTPOLL_JA_MAN_PAGE ${CMAKE_CURRENT_BINARY_DIR}/ja/portpoll.1.gz)
set(PORTPOLL_CHANGELOG ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz)
set(PORTPOLL_DEBIAN_CHANGELOG ${CMAKE_CURRENT_BINARY_DIR}/changelog.Debian.gz)
portpoll_gzip(${PROJECT_SOURCE_DIR}/docs/portpoll.1 ${PORTPOLL_MAN_PAGE})
portpoll_gzip(${PROJECT_SOURCE_DIR}/CHANGELOG.md ${PORTPOLL_CHANGELOG})
portpoll_gzip(${CMAKE_CURRENT_LIST_DIR}/debian/changelog ${PORTPOLL_DEBIAN_CHANGELOG})
set(compressed ${PORTPOLL_MAN_PAGE} ${PORTPOLL_CHANGELOG} ${PORTPOLL_DEBIAN_CHANGELOG})
# The Japanese manual page comes with the Japanese guide's texts.
if(EXISTS ${PROJECT_SOURCE_DIR}/docs/portpoll.ja.1)
  file(MAKE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/ja)
  portpoll_gzip(${PROJECT_SOURCE_DIR}/docs/portpoll.ja.1 ${PORTPOLL_JA_MAN_PAGE})
  list(APPEND compressed ${PORTPOLL_JA_MAN_PAGE})
  install(FILES ${PORTPOLL_JA_MAN_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/ja/man1)
endif()
add_custom_target(portpoll_compressed_docs ALL DEPENDS ${compressed})
install(FILES ${PORTPOLL_MAN_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The guides, as a release ships them, and what they link to. The licence is the copyright file's, so
# LICENSE points there rather than being a second copy.
configure_file(${CMAKE_CURRENT_LIST_DIR}/debian/copyright.in ${CMAKE_CURRENT_BINARY_DIR}/copyright
  @ONLY)
file(CREATE_LINK copyright ${CMAKE_CURRENT_BINARY_DIR}/LICENSE SYMBOLIC)
install(FILES ${PORTPOLL_RELEASE_READMES} ${PROJECT_SOURCE_DIR}/CHANGELOG.md ${CMAKE_CURRENT_BINARY_DIR}/copyright
              ${CMAKE_CURRENT_BINARY_DIR}/LICENSE
  DESTINATION ${CMAKE_INSTALL_DOCDIR})
# Debian's names for the upstream and the Debian changelog only belong in
# the package (see cmake/packaging.cmake).
install(FILES ${PORTPOLL_CHANGELOG} ${PORTPOLL_DEBIAN_CHANGELOG} DESTINATION ${CMAKE_INSTALL_DOCDIR}
  COMPONENT debian EXCLUDE_FROM_ALL)
