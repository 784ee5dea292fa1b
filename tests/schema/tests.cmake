# The schema check: the fake Admin API collects every GraphQL document the C++ tests send into
# graphql-documents/ in the build tree; this empties that directory before the tests and validates
# what was collected after all of them (a CTest fixture, so the order holds under ctest -j too).
set(VELMORADA_GRAPHQL_DOCS_DIR ${CMAKE_BINARY_DIR}/graphql-documents)

if(VELMORADA_NPM)
  velmorada_npm_packages(${CMAKE_CURRENT_LIST_DIR} "the schema check's" schema_packages_stamp)
  add_custom_target(schema_check_packages ALL DEPENDS ${schema_packages_stamp})
endif()

set(VELMORADA_ADMIN_SCHEMA ${CMAKE_CURRENT_LIST_DIR}/schema-2026-04.graphql)

add_test(NAME schema_documents_reset
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${VELMORADA_GRAPHQL_DOCS_DIR})
set_tests_properties(schema_documents_reset PROPERTIES FIXTURES_SETUP graphql_docs LABELS schema)

add_test(NAME schema_documents_validate
  COMMAND ${VELMORADA_NODE} ${CMAKE_CURRENT_LIST_DIR}/validate.mjs ${VELMORADA_ADMIN_SCHEMA} ${VELMORADA_GRAPHQL_DOCS_DIR}
    ${CMAKE_SOURCE_DIR}/tests/fixtures/export_columns/product_bulk_query.json
  WORKING_DIRECTORY ${CMAKE_CURRENT_LIST_DIR})
set_tests_properties(schema_documents_validate PROPERTIES FIXTURES_CLEANUP graphql_docs LABELS schema)
