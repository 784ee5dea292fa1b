#include "document_log.hpp"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <mutex>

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
  static std::mutex mutex;
  std::lock_guard lock(mutex);
  std::filesystem::path dir = document_collection_dir();
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  // One file per process, so parallel test programs never interleave their lines.
  auto file = dir / ("documents-" + std::to_string(::getpid()) + ".jsonl");
  std::ofstream out(file, std::ios::app);
  line["test"] = current_test();
  out << line.dump(-1, ' ', false, Json::error_handler_t::replace) << "\n";
}

}  // namespace

void append_document(std::string_view document, std::string_view source) {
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
