# The interface's own checks: its layout (Prettier), unit tests (vitest) and browser tests in
# Debian's Chromium.
if(EXISTS ${CMAKE_SOURCE_DIR}/ui/package.json AND VELMORADA_NODE_OK)
  add_test(NAME ui_format COMMAND ${VELMORADA_NPM} run --silent format:check WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}/ui)
  add_test(NAME ui_unit COMMAND ${VELMORADA_NPM} run --silent test WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}/ui)
  # The browser tests run against ui/dist as built from the sources as they stand and against the
  # harness page: both are built once, then each test file runs as a test of its own, so that a
  # slow machine stretches each file's time rather than one long run's.
  add_test(NAME ui_e2e_prepare
           COMMAND sh -c "\"${VELMORADA_NPM}\" run --silent build && \"${VELMORADA_NODE}\" e2e/run.mjs --prepare"
           WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}/ui)
  set_tests_properties(ui_e2e_prepare PROPERTIES FIXTURES_SETUP ui_e2e)
  set(e2e_tests ui_e2e_prepare)
  foreach(group IN ITEMS app followups history connect import export translations keptSetup keptImport dashboard
                         a11y)
    add_test(NAME ui_e2e_${group} COMMAND ${VELMORADA_NODE} e2e/run.mjs --group ${group}
             WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}/ui)
    set_tests_properties(ui_e2e_${group} PROPERTIES FIXTURES_REQUIRED ui_e2e)
    list(APPEND e2e_tests ui_e2e_${group})
  endforeach()
  # Their scripts start node by name: the same Node.js the build found comes first.
  set_tests_properties(ui_format ui_unit ${e2e_tests} PROPERTIES LABELS ui TIMEOUT 900
                       ENVIRONMENT_MODIFICATION "PATH=path_list_prepend:${VELMORADA_NODE_PATH}")
  # The browser tests rebuild ui/dist and drive a real Chromium against timers: give them the
  # machine to themselves, so a loaded build machine cannot starve their waits.
  set_tests_properties(${e2e_tests} PROPERTIES RESOURCE_LOCK ui_dist RUN_SERIAL TRUE)
endif()
