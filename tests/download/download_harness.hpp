#pragma once
// One download_bulk_csv run against the fake Admin API: the operation's stored query with its
// job line, the result file behind a signed link, live metaobject labels, and the written file.
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "fake/fake_admin.hpp"
#include "records/job_meta.hpp"
#include "support/invoke.hpp"
#include "support/temp_dir.hpp"
#include "support/test_app.hpp"

namespace velmorada::testing {

inline std::string read_text(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

inline std::filesystem::path fixture(const std::string& name) {
  return std::filesystem::path(VELMORADA_SOURCE_DIR) / "tests/fixtures/download" / name;
}

struct DownloadRun {
  static constexpr const char* kOpId = "gid://shopify/BulkOperation/777";
  static constexpr const char* kSecret = "X-Goog-Signature=s3cr3t-signature";
  static constexpr const char* kToken = "shpat_download_test_token";

  FakeAdmin fake;
  TempDir dir;
  std::shared_ptr<TestApp> app = std::make_shared<TestApp>();
  // Live labels the store answers, by gid; a gid absent here answers null.
  std::map<std::string, Json> live;

  DownloadRun() {
    app->data_dir = dir.path() / "data";
    std::filesystem::create_directories(app->data_dir);
    fake.on("metaobject", [this](const RecordedRequest& r) {
      Json data = Json::object();
      for (auto it = r.variables.begin(); it != r.variables.end(); ++it) {
        std::string alias = "m" + it.key().substr(2);
        auto found = live.find(it.value().get<std::string>());
        data[alias] = found == live.end() ? Json(nullptr) : found->second;
      }
      return FakeReply::data(data);
    });
  }

  // The operation's stored query: the job line, then a query text.
  void job(const std::vector<std::string>& columns, bool include_variants, bool include_hash,
           std::optional<std::string> resource_type = std::nullopt) {
    records::job_meta::JobMeta meta;
    meta.kind = resource_type == std::optional<std::string>("COLLECTION") ? "collections_export" : "products_export";
    meta.resource_type = std::move(resource_type);
    meta.columns = columns;
    meta.include_variants = include_variants;
    meta.include_row_hash = include_hash;
    stored_query(records::job_meta::prepend("{ products { edges { node { id handle } } } }", meta));
  }
  void stored_query(const Json& query) { fake.on_data("node", {{"node", {{"id", kOpId}, {"query", query}}}}); }

  // Serves `body` as the result file; answers its signed URL.
  std::string serve(std::string body) {
    return fake.serve_file(fmt::format("/results/op777.jsonl?{}", kSecret), std::move(body));
  }

  std::filesystem::path dest() const { return dir.path() / "export.csv"; }

  Invocation run(const std::string& url, std::optional<std::string> dest_path = std::nullopt) {
    Json args = {{"url", url},      {"destPath", dest_path.value_or(dest().string())},
                 {"opId", kOpId},   {"domain", FakeAdmin::kShop},
                 {"token", kToken}, {"storeId", "store-1"}};
    return invoke("download_bulk_csv", args, app);
  }

  std::vector<RecordedRequest> result_requests() const {
    std::vector<RecordedRequest> out;
    for (auto& r : fake.requests())
      if (r.path == "/results/op777.jsonl") out.push_back(r);
    return out;
  }
  std::vector<RecordedRequest> label_requests() const {
    std::vector<RecordedRequest> out;
    for (auto& r : fake.graphql_requests())
      if (r.root_field == "metaobject") out.push_back(r);
    return out;
  }
};

// The data part of an expected file's header (everything before "TYPE").
inline std::vector<std::string> data_columns_of(const std::string& csv_text) {
  std::string header = csv_text.substr(0, csv_text.find('\n'));
  std::vector<std::string> cols;
  std::size_t pos = 0;
  while (true) {
    std::size_t comma = header.find(',', pos);
    std::string c = header.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos);
    if (c == "TYPE") break;
    cols.push_back(c);
    if (comma == std::string::npos) break;
    pos = comma + 1;
  }
  return cols;
}

}  // namespace velmorada::testing
