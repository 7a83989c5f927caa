# "Edit, Find Duplicates..." driven by the keyboard at scale factor 2, on a virtual X server,
# with what the panel says read through the accessibility bus (included by
# tests/e2e/CMakeLists.txt).
find_program(XVFB_RUN xvfb-run)
find_program(XDOTOOL xdotool)
find_program(DBUS_RUN_SESSION dbus-run-session)
if(XVFB_RUN AND XDOTOOL AND DBUS_RUN_SESSION AND TARGET tourbook AND TARGET tourbook-export)
  add_test(NAME e2e.duplicates
    COMMAND ${CMAKE_CURRENT_LIST_DIR}/duplicates.sh $<TARGET_FILE:tourbook>
            $<TARGET_FILE:tourbook-export> ${PROJECT_SOURCE_DIR}/data)
  # Alone: two virtual X servers started at once may pick the same display.
  set_tests_properties(e2e.duplicates PROPERTIES TIMEOUT 200 LABELS e2e RUN_SERIAL TRUE)
endif()
