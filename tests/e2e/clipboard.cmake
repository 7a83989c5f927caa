# The clipboard's text, UTF-8 text and HTML table after a saved search, read back through a
# virtual X server (included by tests/e2e/CMakeLists.txt).
find_program(XVFB_RUN xvfb-run)
find_program(XDOTOOL xdotool)
find_program(XCLIP xclip)
if(XVFB_RUN AND XDOTOOL AND XCLIP AND TARGET tourbook AND TARGET tourbook-export
   AND TARGET tourbook-import)
  add_test(NAME e2e.clipboard
    COMMAND ${CMAKE_CURRENT_LIST_DIR}/clipboard.sh $<TARGET_FILE:tourbook>
            $<TARGET_FILE:tourbook-export> ${PROJECT_SOURCE_DIR}/data
            $<TARGET_FILE:tourbook-import>)
  # Alone: two virtual X servers started at once may pick the same display.
  set_tests_properties(e2e.clipboard PROPERTIES TIMEOUT 200 LABELS e2e RUN_SERIAL TRUE ENVIRONMENT
    "TOURBOOK_INSTALLED_CONTROLS=${CMAKE_INSTALL_FULL_LIBDIR}/tourbook/libtourbook-bwcc.so")
endif()
