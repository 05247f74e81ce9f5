# cmake --install on Linux: the program, and the udev rule without which
# only root can open the units' hidraw nodes. udev reads rules from
# /usr/local/lib/udev/rules.d as well as from /usr/lib and /etc.
install(TARGETS portpoll RUNTIME DESTINATION bin)
set(PORTPOLL_UDEV_RULES_DIR lib/udev/rules.d CACHE STRING
  "Where cmake --install puts the udev rule: under the prefix, or an absolute path")
install(FILES ${CMAKE_CURRENT_LIST_DIR}/60-portpoll-usb-io2.rules
  DESTINATION ${PORTPOLL_UDEV_RULES_DIR})
