# The interface's own checks: unit tests (vitest) and browser tests in Debian's Chromium.
if(EXISTS ${CMAKE_SOURCE_DIR}/ui/package.json)
  add_test(NAME ui_unit COMMAND npm run --silent test WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}/ui)
  add_test(NAME ui_e2e COMMAND npm run --silent e2e WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}/ui)
  set_tests_properties(ui_unit ui_e2e PROPERTIES LABELS ui TIMEOUT 900)
  # The browser tests build into ui/dist, which the native build also reads: keep them apart from
  # anything else that touches ui/dist.
  set_tests_properties(ui_e2e PROPERTIES RESOURCE_LOCK ui_dist)
endif()
