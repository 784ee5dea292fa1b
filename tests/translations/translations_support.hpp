#pragma once
// What the translations tests share: a private TMPDIR for the cache files, a CSV reader for the
// files the export writes, and the facet arithmetic the download dialog does with its filter.
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "support/temp_dir.hpp"
#include "wire/json_read.hpp"

namespace velmorada::testing {

inline std::string read_file(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

inline void write_file(const std::filesystem::path& p, const std::string& body) {
  std::ofstream(p, std::ios::binary) << body;
}

inline std::string fixture(const std::string& name) {
  return read_file(std::filesystem::path(VELMORADA_SOURCE_DIR) / "tests/fixtures/translations" / name);
}

// RFC 4180 records: quoted fields with doubled quotes, records ended by LF.
inline std::vector<std::vector<std::string>> parse_csv(const std::string& text) {
  std::vector<std::vector<std::string>> records;
  std::vector<std::string> record;
  std::string field;
  bool quoted = false, any = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    any = true;
    if (quoted) {
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') field += '"', ++i;
      else if (c == '"') quoted = false;
      else field += c;
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      record.push_back(std::move(field));
      field.clear();
    } else if (c == '\n') {
      record.push_back(std::move(field));
      field.clear();
      records.push_back(std::move(record));
      record.clear();
      any = false;
    } else {
      field += c;
    }
  }
  if (any) {
    record.push_back(std::move(field));
    records.push_back(std::move(record));
  }
  return records;
}

// The rows the dialog promises for `filter`: the n of every combo whose three values pass.
inline std::uint64_t promised_rows(const Json& facets, const Json& filter) {
  auto allows = [](const Json& list, const Json& value) {
    if (list.empty()) return true;
    for (const auto& v : list)
      if (v == value) return true;
    return false;
  };
  std::uint64_t sum = 0;
  for (const auto& c : facets["combos"]) {
    const Json& f = facets["fields"][c["field"].get<std::size_t>()];
    const Json& s = facets["statuses"][c["status"].get<std::size_t>()];
    const Json& m = facets["markets"][c["market"].get<std::size_t>()];
    if (allows(filter["fields"], f) && allows(filter["statuses"], s) && allows(filter["markets"], m))
      sum += c["n"].get<std::uint64_t>();
  }
  return sum;
}

}  // namespace velmorada::testing
