#pragma once
// The run's collection of GraphQL documents for the schema check: one JSON-lines file per test
// process in the collection directory, each line {"document", "source", "test"}.
#include <string>
#include <string_view>

namespace velmorada::testing {

// Where the collection lives (the build tree's graphql-documents/ directory).
std::string document_collection_dir();

// Appends one document; `source` says where it came from (a root field, a bulk argument, a test).
void append_document(std::string_view document, std::string_view source);

// Appends a bulk mutation with the JSON lines of variables it would run with: the check coerces
// every line against the mutation's variable types and the platform's input limits.
void append_bulk_lines(std::string_view mutation, std::string_view jsonl, std::string_view source);

}  // namespace velmorada::testing
