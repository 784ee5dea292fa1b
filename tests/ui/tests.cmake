# The interface's own checks: its layout (Prettier), unit tests (vitest) and browser tests in
# Debian's Chromium.
if(EXISTS ${CMAKE_SOURCE_DIR}/ui/package.json AND VELMORADA_NODE_OK)
  add_test(NAME ui_format COMMAND ${VELMORADA_NPM} run --silent format:check WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}/ui)
  add_test(NAME ui_unit COMMAND ${VELMORADA_NPM} run --silent test WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}/ui)
  add_test(NAME ui_e2e COMMAND ${VELMORADA_NPM} run --silent e2e WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}/ui)
  # Their scripts start node by name: the same Node.js the build found comes first.
  set_tests_properties(ui_format ui_unit ui_e2e PROPERTIES LABELS ui TIMEOUT 900
                       ENVIRONMENT_MODIFICATION "PATH=path_list_prepend:${VELMORADA_NODE_PATH}")
  # The browser tests rebuild ui/dist and drive a real Chromium against timers: give them the
  # machine to themselves, so a loaded build machine cannot starve their waits.
  set_tests_properties(ui_e2e PROPERTIES RESOURCE_LOCK ui_dist RUN_SERIAL TRUE)
endif()
