# The journal of edits, recovery after a kill and merging another writer's changes, on a
# virtual X server (included by tests/e2e/CMakeLists.txt).
find_program(XVFB_RUN xvfb-run)
find_program(XDOTOOL xdotool)
find_program(DBUS_RUN_SESSION dbus-run-session)
if(XVFB_RUN AND XDOTOOL AND DBUS_RUN_SESSION AND TARGET tourbook AND TARGET tourbook-import)
  add_test(NAME e2e.journal
    COMMAND ${CMAKE_CURRENT_LIST_DIR}/journal.sh $<TARGET_FILE:tourbook>
            $<TARGET_FILE:tourbook-import> ${PROJECT_SOURCE_DIR}/data)
  # Alone: virtual X servers and accessibility buses started side by side can meet.
  set_tests_properties(e2e.journal PROPERTIES TIMEOUT 300 LABELS e2e RUN_SERIAL TRUE)
endif()
