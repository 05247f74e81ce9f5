# The READMEs as the packages ship them: the repository's own text between
# <!-- repository --> and <!-- /repository --> left out, the release's text
# in a comment that begins with "<!-- release" shown, with the home page and
# the contact that the release is built with.
function(portpoll_release_readmes folder out_files)
  set(files)
  foreach(readme README.md README.ja.md)
    set(source ${PROJECT_SOURCE_DIR}/${readme})
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
    file(READ ${source} text)
    string(REGEX REPLACE "<!-- repository -->\n[^<]*<!-- /repository -->\n" "" text "${text}")
    string(REGEX REPLACE "<!-- release\n([^>]*)\n-->\n" "\\1\n" text "${text}")
    file(CONFIGURE OUTPUT ${folder}/${readme} CONTENT "${text}" @ONLY)
    list(APPEND files ${folder}/${readme})
  endforeach()
  set(${out_files} ${files} PARENT_SCOPE)
endfunction()
