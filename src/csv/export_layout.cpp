/*
 * Keeps an export's header row and its data rows in one column order. build_header and
 * assemble_record both append the meta columns after the data columns, so a change of order in one
 * must be made in the other.
 */
#include "csv/export_layout.hpp"

namespace velmorada::csv {

bool is_meta_header(std::string_view h) {
  return h == kIdHeader || h == kHashHeader || h == kTypeHeader || h == kOrderHeader || h == kCommandHeader ||
         h == "__vid__" || h == "__hash__";
}

std::vector<std::string> build_header(const std::vector<std::string>& data_headers, bool include_hash) {
  std::vector<std::string> out(data_headers);
  out.emplace_back(kTypeHeader);
  out.emplace_back(kOrderHeader);
  out.emplace_back(kIdHeader);
  if (include_hash) out.emplace_back(kHashHeader);
  out.emplace_back(kCommandHeader);
  return out;
}

std::size_t assemble_record(std::vector<std::string_view>& out, std::span<const std::string_view> cells,
                            std::string_view type, std::string_view order_text, std::string_view id,
                            std::optional<std::string_view> hash) {
  out.assign(cells.begin(), cells.end());
  out.push_back(type);
  out.push_back(order_text);
  out.push_back(id);
  // HASH lands at the current size; without it, the 1 counts COMMAND, still to be pushed. Three
  // cells give 6 with a hash, and 7, the final size, without.
  const std::size_t hash_index = hash ? out.size() : out.size() + 1;
  if (hash) out.push_back(*hash);
  out.push_back(kUpdateCommand);
  return hash_index;
}

}  // namespace velmorada::csv
