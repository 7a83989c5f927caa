# The database editor driven by the keyboard, on a virtual X server (included by
# tests/e2e/CMakeLists.txt).
find_program(XVFB_RUN xvfb-run)
find_program(XDOTOOL xdotool)
find_program(PYTHON3 python3)
if(XVFB_RUN AND XDOTOOL AND PYTHON3 AND TARGET tourbook AND TARGET tourbook-export)
  add_test(NAME e2e.editor
    COMMAND ${CMAKE_CURRENT_LIST_DIR}/editor.sh $<TARGET_FILE:tourbook>
            $<TARGET_FILE:tourbook-export> ${PROJECT_SOURCE_DIR}/data)
  # Alone: two virtual X servers started at once may pick the same display.
  set_tests_properties(e2e.editor PROPERTIES TIMEOUT 200 LABELS e2e RUN_SERIAL TRUE)
endif()
