# Read by cpack before it packs: every time in a package is the commit's,
# so that two clones of one commit pack the same bytes. SOURCE_DATE_EPOCH,
# when set, names that time instead.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  execute_process(COMMAND git -C "${CPACK_PORTPOLL_SOURCE_DIR}" log -1 --format=%ct
    OUTPUT_VARIABLE commit_time OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE git_failed ERROR_VARIABLE git_error)
  if(git_failed OR NOT commit_time MATCHES "^[0-9]+$")
    message(FATAL_ERROR "The packages take their times from the commit, and git could not "
      "name it (${git_error}); outside a git clone, set SOURCE_DATE_EPOCH to the commit's time")
  endif()
  set(ENV{SOURCE_DATE_EPOCH} ${commit_time})
endif()
