# Writes the manual pages at installation time, when the prefix is known:
# each page names the installed data folder and the version, and is
# compressed as manual pages are kept.
# In: MAN_PAGES (the roff sources), MAN_OUTPUT (a folder), MAN_VERSION,
# MAN_DATADIR (the data folder's full path under the prefix).
set(VERSION "${MAN_VERSION}")
set(DATADIR "${MAN_DATADIR}")
foreach(page IN LISTS MAN_PAGES)
  get_filename_component(name "${page}" NAME)
  configure_file("${page}" "${MAN_OUTPUT}/${name}" @ONLY)
  file(REMOVE "${MAN_OUTPUT}/${name}.gz")
  execute_process(COMMAND gzip -9n "${MAN_OUTPUT}/${name}" COMMAND_ERROR_IS_FATAL ANY)
endforeach()
