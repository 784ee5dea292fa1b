# The interface's own checks: unit tests (vitest) and browser tests in Debian's Chromium.
if(EXISTS ${CMAKE_SOURCE_DIR}/ui/package.json)
  add_test(NAME ui_unit COMMAND npm run --silent test WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}/ui)
  add_test(NAME ui_e2e COMMAND npm run --silent e2e WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}/ui)
  set_tests_properties(ui_unit ui_e2e PROPERTIES LABELS ui TIMEOUT 900)
  # The browser tests rebuild ui/dist and drive a real Chromium against timers: give them the
  # machine to themselves, so a loaded build machine cannot starve their waits.
  set_tests_properties(ui_e2e PROPERTIES RESOURCE_LOCK ui_dist RUN_SERIAL TRUE)
endif()
