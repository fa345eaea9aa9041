cmake_minimum_required(VERSION 3.25)
# Which service hosts and identifiers the configure step accepts, and that a refused one stops
# a real configure with the setting named. Run with -DSOURCE_DIR=<repository> -DWORK_DIR=<folder>.
include(${SOURCE_DIR}/cmake/ZeltoBuildSettings.cmake)

set(failures "")

# host | expected: "ok" or a word of the problem
set(host_cases
    "mail.zelto.com|ok" "localhost|ok" "a-b.c0.example|ok" "x|ok" "mail.example.c0m|ok"
    "MAIL.zelto.com|lower-case" "mail.zelto.com.|trailing dot" "mail.zelto.com:443|port"
    "https://mail.zelto.com|scheme" "mail.zelto.com/|path" "a..b|empty label" "-a.com|hyphens"
    "a-.com|hyphens" "mail zelto.com|lower-case" "mail.zelto.com%2e|lower-case"
    "münchen.de|lower-case" "1.2.3.4|IPv4" "mail.123|IPv4" "mail.0x1f|IPv4" "0x|IPv4"
    "xn--mnchen-3ya.de|xn--" "|empty")
foreach(case IN LISTS host_cases)
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 host)
  list(GET fields 1 expected)
  zelto_service_host_problem("${host}" problem)
  if(expected STREQUAL "ok")
    if(NOT problem STREQUAL "")
      string(APPEND failures "host \"${host}\" refused: ${problem}\n")
    endif()
  elseif(problem STREQUAL "" OR NOT problem MATCHES "${expected}")
    string(APPEND failures "host \"${host}\": expected a problem about \"${expected}\", got \"${problem}\"\n")
  endif()
endforeach()

string(REPEAT "a" 63 label63)
string(REPEAT "a" 64 label64)
zelto_service_host_problem("${label63}.com" problem)
if(NOT problem STREQUAL "")
  string(APPEND failures "a 63-character label refused: ${problem}\n")
endif()
zelto_service_host_problem("${label64}.com" problem)
if(NOT problem MATCHES "63")
  string(APPEND failures "a 64-character label accepted\n")
endif()
zelto_service_host_problem("${label63}.${label63}.${label63}.${label63}.com" problem)
if(NOT problem MATCHES "253")
  string(APPEND failures "a 256-character host accepted\n")
endif()

# identifier | valid
set(identifier_cases
    "com.zelto.desktop|TRUE" "org.example.Mail_2|TRUE" "a-b.c_d|TRUE" "_x.y|TRUE"
    "zelto|FALSE" "com..zelto|FALSE" ".com.zelto|FALSE" "com.zelto.|FALSE" "com.9zelto|FALSE"
    "com.zelto desktop|FALSE" "com.zélto|FALSE" "com/zelto|FALSE" "|FALSE")
foreach(case IN LISTS identifier_cases)
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 identifier)
  list(GET fields 1 expected)
  zelto_identifier_is_valid("${identifier}" valid)
  if(NOT valid STREQUAL expected)
    string(APPEND failures "identifier \"${identifier}\": valid is ${valid}, expected ${expected}\n")
  endif()
endforeach()
string(REPEAT "a" 127 half)
zelto_identifier_is_valid("${half}.${half}" valid)
if(NOT valid)
  string(APPEND failures "a 255-character identifier refused\n")
endif()
zelto_identifier_is_valid("${half}.${half}a" valid)
if(valid)
  string(APPEND failures "a 256-character identifier accepted\n")
endif()

# The checks are wired into the project: a refused setting stops the configure step.
foreach(setting "ZELTO_SERVICE_HOST=Mail.Zelto.com" "ZELTO_IDENTIFIER=zelto")
  string(REGEX REPLACE "=.*" "" name "${setting}")
  file(REMOVE_RECURSE "${WORK_DIR}/configure-${name}")
  execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${WORK_DIR}/configure-${name}
                          -D${setting} -DZELTO_BUILD_TESTS=OFF
                  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(status EQUAL 0 OR NOT output MATCHES "${name}")
    string(APPEND failures "configure with ${setting} did not fail naming ${name}:\n${output}\n")
  endif()
  file(REMOVE_RECURSE "${WORK_DIR}/configure-${name}")
endforeach()

if(NOT failures STREQUAL "")
  message(FATAL_ERROR "${failures}")
endif()
