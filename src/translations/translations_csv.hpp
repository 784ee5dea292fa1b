#pragma once
// The translations CSV: one record per translation row that passes the user's filter, the file
// format that the translation import plan reads back.
#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "csv/writer.hpp"
#include "error/error.hpp"
#include "translations/cache_reader.hpp"
#include "translations/filter.hpp"

namespace velmorada::translations {

inline constexpr std::array<std::string_view, 8> kCsvHeader{
    "Type", "Identification", "Field", "Locale", "Market", "Status", "Default content", "Translated content"};

// What fills the columns that do not come from the rows.
struct CsvContext {
  std::string_view resource_type;
  std::string_view target_locale;
  const std::optional<std::string>& market_name;
  const TranslationDownloadFilter& filter;
};

// Writes the record of every passing row of the cache file, in file and content order, and
// returns how many were written. Fails with "read temp line" or "write row" and the cause.
Result<std::uint64_t> write_filtered_rows(csv::Writer& out, CacheLineReader& cache, const CsvContext& ctx);

}  // namespace velmorada::translations
