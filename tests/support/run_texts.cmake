# Reads run_texts.txt: run_text_NAME holds each text in printf's form, and
# run_text_names their names. portpoll_run_texts_header(FILE) writes them
# as C++: kNAME for a text, NAME(number) for one that holds a number.
set(run_texts_file ${CMAKE_CURRENT_LIST_DIR}/run_texts.txt)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${run_texts_file})
file(STRINGS ${run_texts_file} run_text_lines ENCODING UTF-8 REGEX "^[A-Za-z]+=")
set(run_text_names)
foreach(line IN LISTS run_text_lines)
  string(REGEX MATCH "^([A-Za-z]+)=(.*)$" matched "${line}")
  set(run_text_${CMAKE_MATCH_1} "${CMAKE_MATCH_2}")
  list(APPEND run_text_names ${CMAKE_MATCH_1})
endforeach()

function(portpoll_run_texts_header file)
  set(code "// Made by CMake from tests/support/run_texts.txt: the texts a run writes,\n")
  string(APPEND code "// as UTF-8 bytes, for comparing whole outputs.\n#pragma once\n\n")
  string(APPEND code "#include <string>\n\nnamespace support {\n")
  foreach(name IN LISTS run_text_names)
    set(text "${run_text_${name}}")
    if(text MATCHES "^(.*)%d(.*)$")
      string(APPEND code "\ninline std::string ${name}(int number) {\n"
        "  return \"${CMAKE_MATCH_1}\" + std::to_string(number) + \"${CMAKE_MATCH_2}\";\n}\n")
    else()
      string(APPEND code "\ninline const std::string k${name} = \"${text}\";\n")
    endif()
  endforeach()
  string(APPEND code "\n}  // namespace support\n")
  file(CONFIGURE OUTPUT ${file} CONTENT "${code}" @ONLY)
endfunction()
