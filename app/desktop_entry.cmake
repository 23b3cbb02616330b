# Writes the menu entry for the installed program, run at install time:
#   cmake -DPROGRAM=... -DTEMPLATE=... -DOUTPUT=... -P desktop_entry.cmake
# The program's path is quoted by the desktop entry rules, so that a folder with a space or any
# other reserved character in its name still launches: inside the quotes a backslash, a double
# quote, a backquote and a dollar sign take a backslash; then, as the file's own string rule,
# every backslash is doubled; and a per cent sign, a field code otherwise, is written twice.
set(quoted "${PROGRAM}")
string(REPLACE "\\" "\\\\" quoted "${quoted}")
string(REPLACE "\"" "\\\"" quoted "${quoted}")
string(REPLACE "`" "\\`" quoted "${quoted}")
string(REPLACE "$" "\\$" quoted "${quoted}")
string(REPLACE "\\" "\\\\" quoted "${quoted}")
string(REPLACE "%" "%%" quoted "${quoted}")
set(WEXMOOR_EXEC "\"${quoted}\"")
configure_file("${TEMPLATE}" "${OUTPUT}" @ONLY)
