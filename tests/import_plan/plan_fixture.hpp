#pragma once
// Plan fixtures: a small CSV file and a JSON file beside it holding the reference data the
// interface would pass (`refs`) and the exact plan expected (`expect`). Keys left out of `expect`
// stand for their empty value (null step, count 0, empty list), so every key of the plan is compared.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "fake/fake_admin.hpp"
#include "support/invoke.hpp"
#include "support/test_app.hpp"
#include "wire/json_read.hpp"
#include "wire/json_write.hpp"

namespace plan_fixture {

using velmorada::Json;
using Sorted = nlohmann::json;
using Table = std::vector<std::vector<std::string>>;

inline std::filesystem::path fixture_dir(const std::string& kind) {
  return std::filesystem::path(VELMORADA_SOURCE_DIR) / "tests" / "fixtures" / "import_plan" / kind;
}

inline std::string read_text(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + p.string());
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// RFC 4180 as the interface reads it: quoted cells may hold commas, quotes ("") and line breaks;
// rows keep the number of cells they have (no padding), so short and long rows stay visible.
inline Table parse_csv(const std::string& text) {
  Table rows;
  std::vector<std::string> row;
  std::string cell;
  bool quoted = false, row_started = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (quoted) {
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        cell += '"';
        ++i;
      } else if (c == '"') quoted = false;
      else cell += c;
      continue;
    }
    if (c == '"') {
      quoted = true;
      row_started = true;
    } else if (c == ',') {
      row.push_back(std::move(cell));
      cell.clear();
      row_started = true;
    } else if (c == '\r') continue;
    else if (c == '\n') {
      if (row_started || !cell.empty()) {
        row.push_back(std::move(cell));
        rows.push_back(std::move(row));
      }
      row.clear();
      cell.clear();
      row_started = false;
    } else {
      cell += c;
      row_started = true;
    }
  }
  if (row_started || !cell.empty()) {
    row.push_back(std::move(cell));
    rows.push_back(std::move(row));
  }
  return rows;
}

// Fixture files write definitions either in full or as {"namespace.key": "type"}.
inline Json definitions(const Json& v) {
  if (!v.is_object()) return v;
  Json out = Json::array();
  int n = 0;
  for (auto it = v.begin(); it != v.end(); ++it) {
    const std::string& name = it.key();
    auto dot = name.find('.');
    out.push_back({{"id", "gid://shopify/MetafieldDefinition/" + std::to_string(++n)},
                   {"namespace", name.substr(0, dot)},
                   {"key", name.substr(dot + 1)},
                   {"name", name},
                   {"description", nullptr},
                   {"type", it.value()}});
  }
  return out;
}

struct Case {
  std::string name;
  Table csv;
  Json refs;
  Json expect;
};

inline Case load_case(const std::string& kind, const std::string& name) {
  Case c;
  c.name = name;
  c.csv = parse_csv(read_text(fixture_dir(kind) / (name + ".csv")));
  Json file = Json::parse(read_text(fixture_dir(kind) / (name + ".json")));
  c.refs = file.value("refs", Json::object());
  c.expect = file.at("expect");
  return c;
}

inline std::vector<std::string> case_names(const std::string& kind) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(fixture_dir(kind)))
    if (e.path().extension() == ".csv") names.push_back(e.path().stem().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The command's arguments: the CSV's first row as headers, the rest as rows, then the references
// (empty lists unless the fixture gives them), keys in the command's order.
inline Json arguments(const Case& c, const std::vector<std::string>& ref_keys) {
  Json args = Json::object();
  args["headers"] = c.csv.empty() ? Json::array() : Json(c.csv.front());
  Json rows = Json::array();
  for (std::size_t i = 1; i < c.csv.size(); ++i) rows.push_back(c.csv[i]);
  args["rows"] = rows;
  for (const auto& k : ref_keys) {
    Json v = c.refs.contains(k) ? c.refs[k] : Json::array();
    args[k] = k.ends_with("Defs") ? definitions(v) : v;
  }
  return args;
}

inline Json run_command(const std::string& command, const Json& args) {
  auto r = velmorada::testing::invoke(command, args, std::make_shared<velmorada::testing::TestApp>());
  EXPECT_TRUE(r.handled) << command;
  EXPECT_TRUE(r.ok) << r.json;
  if (!r.ok) return Json();
  Json plan = r.value();
  velmorada::testing::record_plan_steps(plan);  // the schema check coerces every line it holds
  return plan;
}

// The lines of a step, each checked to be compact with sorted keys and ended by a line feed.
inline std::vector<Sorted> lines_of(const std::string& jsonl) {
  std::vector<Sorted> out;
  EXPECT_TRUE(jsonl.empty() || jsonl.back() == '\n') << "last line not ended: " << jsonl;
  std::size_t start = 0;
  while (start < jsonl.size()) {
    std::size_t end = jsonl.find('\n', start);
    if (end == std::string::npos) end = jsonl.size();
    std::string line = jsonl.substr(start, end - start);
    Sorted v = Sorted::parse(line);
    EXPECT_EQ(line, velmorada::wire::write_json(v)) << "line is not compact with sorted keys";
    out.push_back(std::move(v));
    start = end + 1;
  }
  return out;
}

// Compares one step with its expectation {"lines": [...], "lineCount": n} (lineCount defaults to
// the number of lines) and hands its mutation to the schema check.
inline void expect_part(const Json& actual, const Json& expected, const std::string& mutation,
                        const std::string& what) {
  if (expected.is_null()) {
    EXPECT_TRUE(actual.is_null()) << what << " should be null, got " << actual.dump();
    return;
  }
  ASSERT_TRUE(actual.is_object()) << what << " missing";
  EXPECT_EQ(actual.at("mutation").get<std::string>(), mutation) << what;
  velmorada::testing::record_document(actual.at("mutation").get<std::string>());
  auto got = lines_of(actual.at("jsonl").get<std::string>());
  Sorted want = Sorted::parse(expected.at("lines").dump());
  EXPECT_EQ(Sorted(got), want) << what << " lines";
  std::uint64_t count = expected.contains("lineCount") ? expected["lineCount"].get<std::uint64_t>() : want.size();
  EXPECT_EQ(actual.at("lineCount").get<std::uint64_t>(), count) << what << " lineCount";
  // Keys of a step in their record order.
  std::vector<std::string> keys;
  for (auto it = actual.begin(); it != actual.end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"jsonl", "mutation", "lineCount"}));
}

struct PartSpec {
  std::string key;
  std::string mutation;
};

// Every key of the plan, in its record order, against the expectation (defaults for keys left out).
inline void expect_plan(const Json& plan, const Json& expect, const std::vector<PartSpec>& parts,
                        const std::vector<std::string>& counts, const std::vector<std::string>& lists) {
  std::vector<std::string> want_keys, got_keys;
  for (const auto& p : parts) want_keys.push_back(p.key);
  for (const auto& k : counts) want_keys.push_back(k);
  for (const auto& k : lists) want_keys.push_back(k);
  for (auto it = plan.begin(); it != plan.end(); ++it) got_keys.push_back(it.key());
  EXPECT_EQ(got_keys, want_keys) << "plan keys and their order";
  for (const auto& k : expect.items())
    EXPECT_NE(std::find(want_keys.begin(), want_keys.end(), k.key()), want_keys.end()) << "unknown key " << k.key();

  for (const auto& p : parts) expect_part(plan.value(p.key, Json()), expect.value(p.key, Json()), p.mutation, p.key);
  for (const auto& k : counts) EXPECT_EQ(plan.value(k, Json()), expect.value(k, Json(0))) << k;
  for (const auto& k : lists) EXPECT_EQ(plan.value(k, Json()), expect.value(k, Json::array())) << k;
}

}  // namespace plan_fixture
