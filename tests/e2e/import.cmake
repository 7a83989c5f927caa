# "File, Import Records..." and "File, Export Records..." driven by the keyboard, on a virtual X
# server, with what the windows say read through the accessibility bus (included by
# tests/e2e/CMakeLists.txt).
find_program(XVFB_RUN xvfb-run)
find_program(XDOTOOL xdotool)
find_program(DBUS_RUN_SESSION dbus-run-session)
if(XVFB_RUN AND XDOTOOL AND DBUS_RUN_SESSION AND TARGET tourbook AND TARGET tourbook-export)
  add_test(NAME e2e.import
    COMMAND ${CMAKE_CURRENT_LIST_DIR}/import.sh $<TARGET_FILE:tourbook>
            $<TARGET_FILE:tourbook-export> ${PROJECT_SOURCE_DIR}/data)
  # Alone: two virtual X servers started at once may pick the same display.
  set_tests_properties(e2e.import PROPERTIES TIMEOUT 200 LABELS e2e RUN_SERIAL TRUE)
endif()
