# Writing the desktop entry's Exec key; included at configure time and by the install script.

# The Exec value for `binary` followed by the URL argument: the path quoted as the Desktop Entry
# format asks when it holds a reserved character, then escaped as a string value.
function(zelto_exec_value out binary)
  set(argument "${binary}")
  if(argument MATCHES "[ \t\n\"'\\\\><~|&;$*?#()`]")
    string(REPLACE "\\" "\\\\" argument "${argument}")
    string(REPLACE "\"" "\\\"" argument "${argument}")
    string(REPLACE "`" "\\`" argument "${argument}")
    string(REPLACE "$" "\\$" argument "${argument}")
    set(argument "\"${argument}\"")
  endif()
  # A string value escapes its backslashes once more; a percent sign is a field code unless doubled.
  string(REPLACE "\\" "\\\\" argument "${argument}")
  string(REPLACE "%" "%%" argument "${argument}")
  set(${out} "${argument}" PARENT_SCOPE)
endfunction()

# Install time: CMAKE_INSTALL_PREFIX is the prefix of this install; file(INSTALL) adds DESTDIR, a
# staging folder that Exec must not name.
function(zelto_install_desktop_entry)
  if(IS_ABSOLUTE "${zelto_bindir}")
    set(bindir "${zelto_bindir}")
  else()
    set(bindir "${CMAKE_INSTALL_PREFIX}/${zelto_bindir}")
  endif()
  if(IS_ABSOLUTE "${zelto_datadir}")
    set(datadir "${zelto_datadir}")
  else()
    set(datadir "${CMAKE_INSTALL_PREFIX}/${zelto_datadir}")
  endif()
  zelto_exec_value(ZELTO_EXEC "${bindir}/zelto")
  set(entry "${zelto_desktop_staging}/${ZELTO_IDENTIFIER}.desktop")
  configure_file("${zelto_desktop_template}" "${entry}" @ONLY)
  file(INSTALL "${entry}" DESTINATION "${datadir}/applications")
endfunction()
