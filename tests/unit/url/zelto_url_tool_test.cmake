# Runs the zelto-url tool on a few lines and compares its whole output.
# Usage: cmake -DTOOL=<path to zelto-url> -DWORK_DIR=<scratch dir> -P zelto_url_tool_test.cmake
if(NOT TOOL OR NOT WORK_DIR)
  message(FATAL_ERROR "usage: cmake -DTOOL=... -DWORK_DIR=... -P zelto_url_tool_test.cmake")
endif()

set(input_file "${WORK_DIR}/zelto_url_tool_input.txt")
# An input alone; an input, a TAB and a base; an input that does not parse.
file(WRITE "${input_file}" "HTTPS://EXAMPLE.com:443/a b?c d#e\n../b\thttp://h.example/a/c\nhttp://[::1\n")
execute_process(COMMAND "${TOOL}" INPUT_FILE "${input_file}"
                OUTPUT_VARIABLE output RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "zelto-url exited with ${status}")
endif()

string(CONCAT expected
  [[{"href":"https://example.com/a%20b?c%20d#e","origin":"https://example.com",]]
  [["protocol":"https:","username":"","password":"","host":"example.com",]]
  [["hostname":"example.com","port":"","pathname":"/a%20b","search":"?c%20d","hash":"#e"}]] "\n"
  [[{"href":"http://h.example/b","origin":"http://h.example","protocol":"http:","username":"",]]
  [["password":"","host":"h.example","hostname":"h.example","port":"","pathname":"/b",]]
  [["search":"","hash":""}]] "\n"
  [[{"failure":true}]] "\n")
if(NOT output STREQUAL expected)
  message(FATAL_ERROR "zelto-url printed:\n${output}\nexpected:\n${expected}")
endif()
message(STATUS "zelto-url output as expected")
