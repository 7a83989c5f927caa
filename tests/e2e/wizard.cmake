# The search wizard driven by the keyboard alone, on a virtual X server (included by
# tests/e2e/CMakeLists.txt when it exists).
find_program(XVFB_RUN xvfb-run)
find_program(XDOTOOL xdotool)
find_program(XCLIP xclip)
if(XVFB_RUN AND XDOTOOL AND XCLIP AND TARGET tourbook AND TARGET tourbook-export)
  add_test(NAME e2e.wizard_keyboard
    COMMAND ${CMAKE_CURRENT_LIST_DIR}/wizard_keyboard.sh $<TARGET_FILE:tourbook>
            $<TARGET_FILE:tourbook-export> ${PROJECT_SOURCE_DIR}/data)
  # Alone: two virtual X servers started at once may pick the same display.
  set_tests_properties(e2e.wizard_keyboard PROPERTIES TIMEOUT 200 LABELS e2e RUN_SERIAL TRUE)
endif()
