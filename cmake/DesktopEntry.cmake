# Writes the desktop entry at installation time, when the prefix is known.
# In: DESKTOP_SOURCE (the entry with @TOURBOOK_EXEC@), DESKTOP_OUTPUT,
# DESKTOP_LAUNCHER (the launcher's full path under the prefix).
#
# The launcher's path is always quoted, so that a prefix with a blank or
# another reserved character still names one program: inside the quotes
# '"', '`', '$' and '\' take a backslash, '%' is doubled as a field code
# would be, and then every backslash is doubled once more because the whole
# value is a string of the entry, whose own escape character it is.
set(desktop_path "${DESKTOP_LAUNCHER}")
string(REPLACE "\\" "\\\\" desktop_path "${desktop_path}")
string(REPLACE "\"" "\\\"" desktop_path "${desktop_path}")
string(REPLACE "`" "\\`" desktop_path "${desktop_path}")
string(REPLACE "$" "\\$" desktop_path "${desktop_path}")
string(REPLACE "\\" "\\\\" desktop_path "${desktop_path}")
string(REPLACE "%" "%%" desktop_path "${desktop_path}")
set(TOURBOOK_EXEC "\"${desktop_path}\"")
configure_file("${DESKTOP_SOURCE}" "${DESKTOP_OUTPUT}" @ONLY)
