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

void append_document(std::string_view document, std::string_view source) {
  static std::mutex mutex;
  std::lock_guard lock(mutex);
  std::filesystem::path dir = document_collection_dir();
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  // One file per process, so parallel test programs never interleave their lines.
  auto file = dir / ("documents-" + std::to_string(::getpid()) + ".jsonl");
  std::ofstream out(file, std::ios::app);
  Json line = Json::object();
  line["document"] = std::string(document);
  line["source"] = std::string(source);
  line["test"] = current_test();
  out << line.dump(-1, ' ', false, Json::error_handler_t::replace) << "\n";
}

}  // namespace velmorada::testing
