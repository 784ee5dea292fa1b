/*
 * Turns cached resources into CSV records: each content entry becomes a row, the filter drops
 * unwanted ones, and the rest go to the writer in the column order of kCsvHeader. The count rises
 * only after a successful write.
 */
#include "translations/translations_csv.hpp"

namespace velmorada::translations {

Result<std::uint64_t> write_filtered_rows(csv::Writer& out, CacheLineReader& cache, const CsvContext& ctx) {
  std::uint64_t written = 0;
  std::optional<AppError> write_failure;
  auto read = for_each_resource(cache, [&](const ParsedResource& resource) {
    const std::string identification = short_gid(resource.resource_id);
    for (const auto& content : resource.contents) {
      TranslationRow row = translation_row(resource, content, ctx.market_name);
      if (!row_passes(ctx.filter, row.field, row.status, row.market)) continue;
      const std::array<std::string_view, 8> record{
          ctx.resource_type, identification, row.field,           ctx.target_locale,
          row.market,        row.status,     row.default_content, row.translated_content};
      if (auto w = out.write_record(record); !w) {
        // Kept outside the callback, whose false can only stop the reading. It is tested before
        // the read result, so the write's own cause is what the caller gets.
        write_failure = AppError(w.error()).wrap("write row");
        return false;
      }
      ++written;
    }
    return true;
  });
  if (write_failure) return std::unexpected(*write_failure);
  if (!read) return std::unexpected(read.error());
  return written;
}

}  // namespace velmorada::translations
