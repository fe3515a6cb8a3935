# Writes the desktop entry at install time, with the installed program's path in its Exec
# line: a desktop started from the menu does not have the prefix's bin/ on its PATH.
# Set before: CADHOST_DESKTOP_TEMPLATE (the .in file), CADHOST_BINDIR and CADHOST_DATADIR
# (relative to the prefix).
set(program "${CMAKE_INSTALL_PREFIX}/${CADHOST_BINDIR}/cadhost")
# A quoted argument of an Exec line: backslash, double quote, backquote and dollar take a
# backslash, and the string's own escaping doubles backslashes again; percent is doubled.
set(quoted "${program}")
string(REPLACE "\\" "\\\\\\\\" quoted "${quoted}")
string(REPLACE "\"" "\\\\\"" quoted "${quoted}")
string(REPLACE "`" "\\\\`" quoted "${quoted}")
string(REPLACE "$" "\\\\$" quoted "${quoted}")
string(REPLACE "%" "%%" quoted "${quoted}")
file(READ "${CADHOST_DESKTOP_TEMPLATE}" text)
string(REPLACE "@CADHOST_EXEC@" "\"${quoted}\"" text "${text}")
set(target "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${CADHOST_DATADIR}/applications/cadhost.desktop")
file(WRITE "${target}" "${text}")
message(STATUS "Installing: ${target}")
