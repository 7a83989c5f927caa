# The program as a desktop program: command line, status line, shortcuts, keys of the lists
# and the help window, scale factor 2, the launcher (included by tests/e2e/CMakeLists.txt).
find_program(XVFB_RUN xvfb-run)
find_program(XDOTOOL xdotool)
find_program(XCLIP xclip)
find_program(DBUS_RUN_SESSION dbus-run-session)
if(XVFB_RUN AND XDOTOOL AND XCLIP AND DBUS_RUN_SESSION AND TARGET tourbook
   AND TARGET tourbook-export)
  add_test(NAME e2e.desktop
    COMMAND ${CMAKE_CURRENT_LIST_DIR}/desktop.sh $<TARGET_FILE:tourbook>
            $<TARGET_FILE:tourbook-export> ${PROJECT_SOURCE_DIR}/data
            ${PROJECT_BINARY_DIR}/shell/tourbook-launch)
  # Alone: two virtual X servers started at once may pick the same display.
  set_tests_properties(e2e.desktop PROPERTIES TIMEOUT 260 LABELS e2e RUN_SERIAL TRUE ENVIRONMENT
    "TOURBOOK_INSTALLED_CONTROLS=${CMAKE_INSTALL_FULL_LIBDIR}/tourbook/libtourbook-bwcc.so")
endif()
