# "File, Print Records..." driven by the keyboard at scale factor 2, on a virtual X server: the
# labels written to a PDF file are read back with pdftotext (included by
# tests/e2e/CMakeLists.txt).
find_program(XVFB_RUN xvfb-run)
find_program(XDOTOOL xdotool)
find_program(DBUS_RUN_SESSION dbus-run-session)
find_program(PDFTOTEXT pdftotext)
if(XVFB_RUN AND XDOTOOL AND DBUS_RUN_SESSION AND PDFTOTEXT AND TARGET tourbook)
  add_test(NAME e2e.print
    COMMAND ${CMAKE_CURRENT_LIST_DIR}/print.sh $<TARGET_FILE:tourbook> ${PROJECT_SOURCE_DIR}/data)
  # Alone: two virtual X servers started at once may pick the same display.
  set_tests_properties(e2e.print PROPERTIES TIMEOUT 200 LABELS e2e RUN_SERIAL TRUE)
endif()
