#include "document_log.hpp"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <unordered_set>

#include <gtest/gtest.h>

#include "wire/json_read.hpp"

#ifndef VELMORADA_GRAPHQL_DOCS_DIR
#error "VELMORADA_GRAPHQL_DOCS_DIR must name the document collection directory"
#endif

namespace velmorada::testing {
namespace {

std::string current_test() {
  auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  if (!info) return {};
  return std::string(info->test_suite_name()) + "." + info->name();
}

}  // namespace

std::string document_collection_dir() { return VELMORADA_GRAPHQL_DOCS_DIR; }

namespace {

void append_entry(Json line) {
  // The file stays open for the process's next documents: a test that makes many requests (a
  // download's label lookups) would otherwise pay for the directory check, the open and the close
  // on every one of them. A forked child opens a file of its own.
  static std::mutex mutex;
  static std::ofstream out;
  static pid_t opened_by = 0;
  std::lock_guard lock(mutex);
  if (const pid_t pid = ::getpid(); pid != opened_by || !out.is_open()) {
    std::filesystem::path dir = document_collection_dir();
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    // One file per process, so parallel test programs never interleave their lines.
    if (out.is_open()) out.close();
    out.clear();
    out.open(dir / ("documents-" + std::to_string(pid) + ".jsonl"), std::ios::app);
    opened_by = pid;
  }
  line["test"] = current_test();
  // Each line is flushed whole, for the checks that read the collection while the process runs.
  out << line.dump(-1, ' ', false, Json::error_handler_t::replace) << "\n" << std::flush;
}

// Whether this test has not given this document from this source before: a document sent again
// (every full batch of a download's label lookups sends the same one) adds nothing to check.
bool first_time(std::string_view document, std::string_view source) {
  static std::mutex mutex;
  static std::unordered_set<std::string> seen;
  std::string key = current_test();
  key.append(1, '\0').append(source).append(1, '\0').append(document);
  std::lock_guard lock(mutex);
  return seen.insert(std::move(key)).second;
}

}  // namespace

void append_document(std::string_view document, std::string_view source) {
  if (!first_time(document, source)) return;
  Json line = Json::object();
  line["document"] = std::string(document);
  line["source"] = std::string(source);
  append_entry(std::move(line));
}

void append_bulk_lines(std::string_view mutation, std::string_view jsonl, std::string_view source) {
  Json lines = Json::array();
  std::size_t start = 0;
  while (start < jsonl.size()) {
    std::size_t end = jsonl.find('\n', start);
    if (end == std::string_view::npos) end = jsonl.size();
    if (end > start) lines.push_back(std::string(jsonl.substr(start, end - start)));
    start = end + 1;
  }
  Json line = Json::object();
  line["document"] = std::string(mutation);
  line["source"] = std::string(source);
  line["lines"] = std::move(lines);
  append_entry(std::move(line));
}

}  // namespace velmorada::testing
