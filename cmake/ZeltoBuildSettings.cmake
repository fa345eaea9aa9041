# Checks of the compiled-in build settings, made when the project is configured: a setting that
# the running application could not use is an error here, not a window that hands every page to
# the browser.

# The service host is compared byte for byte with the host of every navigation, so it must be
# a domain that the URL parser keeps exactly as written: lower-case ASCII labels of letters,
# digits and inner hyphens, no trailing dot, and a last label that does not make the parser read
# the host as an IPv4 address. Labels in "xn--" form are refused too: whether the parser keeps
# them depends on their Punycode being valid, which a pattern cannot tell.
function(zelto_service_host_problem host out)
  set(label "[a-z0-9]([a-z0-9-]*[a-z0-9])?")
  set(problem "")
  if(host STREQUAL "")
    set(problem "it is empty")
  elseif(NOT host MATCHES "^${label}(\\.${label})*$")
    set(problem "use lower-case ASCII letters, digits, inner hyphens and dots only, with no "
                "scheme, port, path, empty label or trailing dot")
  elseif(host MATCHES "(^|\\.)([0-9]+|0x[0-9a-f]*)$")
    set(problem "its last label is a number, so it would be read as an IPv4 address")
  elseif(host MATCHES "(^|\\.)xn--")
    set(problem "labels in xn-- form are not accepted")
  else()
    string(LENGTH "${host}" length)
    if(length GREATER 253)
      set(problem "it is longer than 253 characters")
    endif()
    string(REPLACE "." ";" labels "${host}")
    foreach(each IN LISTS labels)
      string(LENGTH "${each}" length)
      if(length GREATER 63)
        set(problem "the label \"${each}\" is longer than 63 characters")
      endif()
    endforeach()
  endif()
  string(CONCAT problem ${problem})
  set(${out} "${problem}" PARENT_SCOPE)
endfunction()

# The identifier is the application id, the D-Bus name and the desktop file name, so it follows
# the application id rules: at most 255 characters, two or more dot-separated elements, each
# non-empty, of ASCII letters, digits, "_" and "-", and not starting with a digit.
function(zelto_identifier_is_valid identifier out)
  set(element "[A-Za-z_-][A-Za-z0-9_-]*")
  string(LENGTH "${identifier}" length)
  if(identifier MATCHES "^${element}(\\.${element})+$" AND NOT length GREATER 255)
    set(${out} TRUE PARENT_SCOPE)
  else()
    set(${out} FALSE PARENT_SCOPE)
  endif()
endfunction()

function(zelto_check_build_settings host identifier)
  zelto_service_host_problem("${host}" problem)
  if(NOT problem STREQUAL "")
    message(FATAL_ERROR "ZELTO_SERVICE_HOST \"${host}\" is not a host name Zelto can use: "
                        "${problem}.")
  endif()
  zelto_identifier_is_valid("${identifier}" valid)
  if(NOT valid)
    message(FATAL_ERROR
            "ZELTO_IDENTIFIER \"${identifier}\" is not a valid application id: it needs two or "
            "more elements separated by dots, each of ASCII letters, digits, \"_\" and \"-\", not "
            "starting with a digit, 255 characters at most (for example com.zelto.desktop).")
  endif()
endfunction()
