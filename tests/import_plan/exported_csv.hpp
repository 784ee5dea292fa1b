#pragma once
// An export downloaded through the fake Admin API with download_bulk_csv and read back as the
// import screens read it: the file a user edits, to plan again.
#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "download/download_harness.hpp"
#include "plan_fixture.hpp"

namespace plan_fixture {

struct Csv {
  std::vector<std::string> headers;
  Table rows;
  std::size_t col(const std::string& name) const {
    auto it = std::find(headers.begin(), headers.end(), name);
    if (it == headers.end()) throw std::runtime_error("no column " + name);
    return static_cast<std::size_t>(it - headers.begin());
  }
  // The row whose "id" cell is `id`.
  std::size_t row(const std::string& id) const {
    for (std::size_t i = 0; i < rows.size(); ++i)
      if (rows[i][col("id")] == id) return i;
    throw std::runtime_error("no row " + id);
  }
  std::string& at(const std::string& id, const std::string& column) { return rows[row(id)][col(column)]; }
};

// The export of `result` (the platform's result file) with `columns`.
inline Csv download(const char* result, const std::vector<std::string>& columns, bool variants,
                    std::optional<std::string> resource_type = std::nullopt) {
  velmorada::testing::DownloadRun d;
  d.job(columns, variants, true, resource_type);
  auto r = d.run(d.serve(result));
  EXPECT_TRUE(r.ok) << r.json;
  Table all = parse_csv(velmorada::testing::read_text(d.dest()));
  Csv csv;
  csv.headers = all.front();
  csv.rows.assign(all.begin() + 1, all.end());
  return csv;
}

}  // namespace plan_fixture
