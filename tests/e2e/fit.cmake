# What a screen reader and the eye meet in the windows, at scale factors 1 and 2, on a virtual X
# server with an accessibility bus (included by tests/e2e/CMakeLists.txt).
find_program(XVFB_RUN xvfb-run)
find_program(XDOTOOL xdotool)
find_program(DBUS_RUN_SESSION dbus-run-session)
if(XVFB_RUN AND XDOTOOL AND DBUS_RUN_SESSION AND TARGET tourbook)
  foreach(scale 1 2)
    add_test(NAME e2e.fit.scale${scale}
      COMMAND ${CMAKE_CURRENT_LIST_DIR}/fit.sh $<TARGET_FILE:tourbook> ${PROJECT_SOURCE_DIR}/data
              ${scale})
    # Alone: virtual X servers and accessibility buses started side by side can meet.
    set_tests_properties(e2e.fit.scale${scale} PROPERTIES TIMEOUT 200 LABELS e2e RUN_SERIAL TRUE
      ENVIRONMENT
      "TOURBOOK_INSTALLED_CONTROLS=${CMAKE_INSTALL_FULL_LIBDIR}/tourbook/libtourbook-bwcc.so")
  endforeach()
endif()
