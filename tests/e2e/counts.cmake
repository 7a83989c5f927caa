# The record counts of the search panels, seen through the accessibility interface on a virtual
# X server (included by tests/e2e/CMakeLists.txt).
find_program(XVFB_RUN xvfb-run)
find_program(XDOTOOL xdotool)
find_program(DBUS_RUN_SESSION dbus-run-session)
if(XVFB_RUN AND XDOTOOL AND DBUS_RUN_SESSION AND TARGET tourbook)
  add_test(NAME e2e.counts
    COMMAND ${CMAKE_CURRENT_LIST_DIR}/counts.sh $<TARGET_FILE:tourbook> ${PROJECT_SOURCE_DIR}/data)
  # Alone: virtual X servers and accessibility buses started side by side can meet.
  set_tests_properties(e2e.counts PROPERTIES TIMEOUT 200 LABELS e2e RUN_SERIAL TRUE ENVIRONMENT
    "TOURBOOK_INSTALLED_CONTROLS=${CMAKE_INSTALL_FULL_LIBDIR}/tourbook/libtourbook-bwcc.so")
endif()
