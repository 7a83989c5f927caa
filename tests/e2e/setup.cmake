# The installer on Tourbook's own disks, unattended and by its dialogs, on a virtual X server
# (included by tests/e2e/CMakeLists.txt).
find_program(XVFB_RUN xvfb-run)
find_program(XDOTOOL xdotool)
if(XVFB_RUN AND XDOTOOL)
  add_test(NAME e2e.setup
    COMMAND ${CMAKE_CURRENT_LIST_DIR}/setup.sh ${PROJECT_BINARY_DIR}/disks
            $<TARGET_FILE:tourbook-export> ${PROJECT_SOURCE_DIR}/data)
  # Alone: two virtual X servers started at once may pick the same display.
  set_tests_properties(e2e.setup PROPERTIES TIMEOUT 200 LABELS e2e RUN_SERIAL TRUE)
endif()
