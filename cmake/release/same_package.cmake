# Run by cpack on the packages it made, before it writes their checksums:
# what cpack takes from the build's clock, time zone, user or umask is set
# to the commit's time and to fixed owners and modes (see same_package.py).
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  execute_process(
    COMMAND python3 "${CMAKE_CURRENT_LIST_DIR}/same_package.py" "${package}"
      "$ENV{SOURCE_DATE_EPOCH}"
    COMMAND_ERROR_IS_FATAL ANY)
endforeach()
