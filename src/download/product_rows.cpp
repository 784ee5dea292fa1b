#include "download/product_rows.hpp"

#include <algorithm>
#include <charconv>

#include "csv/export_layout.hpp"
#include "csv/row_hash.hpp"
#include "log/log.hpp"

namespace velmorada::download {
namespace {

constexpr std::string_view kTarget = "velmorada_lib::commands::download";

void push_image(std::vector<ImageRef>& out, const JValue& node) {
  const JValue* url = image_url(node);
  if (!url) return;
  const JValue* alt = node.find("image")->find("altText");
  out.push_back({url, alt && alt->is_string() ? alt : nullptr});
}

// One event per product, so only at TRACE: at a higher level a large export would write a log line
// per product (tens of MB per GB of result) into files that stay.
void log_flush(const Record& record, std::size_t variant_count, bool only_default) {
  if (!log::enabled(log::Level::Trace, kTarget)) return;
  std::string_view id;
  record.value().string_member("id", id);
  std::vector<std::string> names;
  for (auto n : record.type_names()) names.emplace_back(n);
  log::trace(kTarget, "flushing parent",
             {{"parent_id", log::quoted(id)},
              {"variant_count", std::to_string(variant_count)},
              {"child_types", log::quoted_list(names)},
              {"has_only_default_variant", only_default ? "true" : "false"}});
}

// The row's own "id" key, read for its ID field. It has the first slot, which product_columns
// leaves to it, so the records keep where their "id" is as they keep the columns' keys: searched
// for on every row, it cost as much as reading several cells.
constexpr std::uint32_t kIdSlot = 0;
const PathKey& id_key() {
  static const PathKey key = [] {
    PathKey k("id");
    k.slot = kIdSlot;
    return k;
  }();
  return key;
}

// A path whose value on a variant row is the variant's: into the variant record, or its "id".
bool depends_on_variant(const PlannedPath& path) { return !path.empty() && (path.front().variant || path.front().id); }

// A cell's kind on this row: its column's, or for a metafield column the kind of its metafield's type.
csv::CellKind cell_kind(const RowView& row, const ProductColumn& col) {
  if (col.type_path)
    if (Reached r = walk(row, *col.type_path); r.value && r.value->is_string())
      return csv::metafield_cell_kind(r.value->string());
  return col.kind;
}

// The fingerprint over the data column names and then "ORDER", made with the download's first
// hashed row, and with it sink.kinds set to each column's kind (then the ORDER cell's) and
// sink.typed_columns to the columns whose kind each row reads again.
const csv::RowFingerprint& product_fingerprint(const std::vector<ProductColumn>& columns, RowSink& sink) {
  if (sink.fingerprint) return *sink.fingerprint;
  std::vector<std::string> names;
  names.reserve(columns.size() + 1);
  sink.kinds.clear();
  sink.typed_columns.clear();
  for (std::size_t c = 0; c < columns.size(); ++c) {
    names.push_back(columns[c].header);
    sink.kinds.push_back(columns[c].kind);
    if (columns[c].type_path) sink.typed_columns.push_back(c);
  }
  names.emplace_back(csv::kOrderHeader);
  sink.kinds.push_back(csv::CellKind::Number);
  return sink.fingerprint.emplace(std::move(names));
}

}  // namespace

std::vector<ProductColumn> product_columns(const std::vector<csv::ColumnSpec>& specs) {
  std::vector<ProductColumn> out;
  for (const auto& s : specs) {
    if (csv::is_meta_header(s.header)) continue;
    ProductColumn col{s.header, {}, s.header.starts_with("metafields."), 0, csv::CellKind::Text, std::nullopt};
    for (const KeyPath& path : s.paths) col.paths.push_back(plan_path(path));
    while (col.variant_paths_from < col.paths.size() && !depends_on_variant(col.paths[col.variant_paths_from]))
      ++col.variant_paths_from;
    const bool metafield =
        s.header.starts_with(csv::kProductMetafieldPrefix) || s.header.starts_with(csv::kVariantMetafieldPrefix);
    if (!metafield) col.kind = csv::column_cell_kind(s.header);
    else if (!s.paths.empty() && !s.paths.front().empty()) {
      // The metafield's object holds its "type" beside its "value".
      KeyPath type_path = s.paths.front();
      type_path.back() = "type";
      col.type_path = plan_path(type_path);
    }
    out.push_back(std::move(col));
  }
  std::uint32_t slot = kIdSlot + 1;
  for (ProductColumn& col : out) {
    slot = number_slots(col.paths, slot);
    if (col.type_path) slot = number_slots(std::span(&*col.type_path, 1), slot);
  }
  return out;
}

void share_variant_row_cells(MemberPositions& product, const std::vector<ProductColumn>& columns, RowSink& sink) {
  sink.shared_scratch.reset();
  sink.shared.clear();
  sink.shared_record.clear();
  sink.shared_as_csv.clear();
  sink.own_cells.clear();
  sink.shared_parts.assign(columns.size(), std::nullopt);
  // The CSV text of the shared cells next to each other, as the record's last field; a field
  // counts at most 255 cells.
  std::string* run = nullptr;
  auto end_run = [&] {
    if (run) sink.shared_record.back() = *run;
    run = nullptr;
  };
  const RowView row{&product, nullptr, {}, true};
  for (std::size_t c = 0; c < columns.size(); ++c) {
    const ProductColumn& col = columns[c];
    std::optional<std::string_view> cell;
    for (std::size_t k = 0; k < col.variant_paths_from && !cell; ++k)
      if (Reached r = walk(row, col.paths[k]); r.found()) cell = cell_text(r, sink.shared_scratch);
    if (!cell && col.variant_paths_from == col.paths.size()) cell = std::string_view{};
    if (cell && col.labelled) cell = sink.labels->apply(*cell, sink.shared_scratch);
    sink.shared.push_back(cell);
    if (!cell) {
      end_run();
      sink.own_cells.emplace_back(sink.shared_record.size(), c);
      sink.shared_record.emplace_back();
      sink.shared_as_csv.push_back(0);
      continue;
    }
    if (run && sink.shared_as_csv.back() < 255) {
      *run += ',';
    } else {
      end_run();
      run = &sink.shared_scratch.next();
      sink.shared_record.emplace_back();
      sink.shared_as_csv.push_back(0);
    }
    ++sink.shared_as_csv.back();
    csv::Writer::append_field(*run, *cell);
    sink.shared_parts[c] = std::string_view{};
    if (!sink.include_hash || cell->empty()) continue;
    // The cell's kind is the same on every variant row too: a metafield column whose cell is
    // shared reads its type by a path the variant paths come after.
    std::string& part = sink.shared_scratch.next();
    product_fingerprint(columns, sink).append_part(c, *cell, cell_kind(row, col), part);
    sink.shared_parts[c] = part;
  }
  end_run();
}

std::vector<ImageRef> product_images(const Record& record) {
  std::vector<ImageRef> images;
  const JValue& product = record.value();
  if (!product.is_object()) return images;
  if (const JValue* media = product.find("media"); media && media->is_object()) {
    if (const JValue* edges = media->find("edges"); edges && edges->is_array()) {
      for (const JValue& edge : edges->array()) {
        const JValue* node = edge.find("node");
        if (node) push_image(images, *node);
      }
    }
  }
  for (const JValue* child : record.media()) push_image(images, *child);
  return images;
}

Result<void> write_row(const RowView& row, const std::vector<ProductColumn>& columns, RowSink& sink,
                       std::string_view type, std::optional<std::uint64_t> order, bool shared) {
  sink.scratch.reset();
  sink.cells.clear();
  for (std::size_t c = 0; c < columns.size(); ++c) {
    const ProductColumn& col = columns[c];
    if (shared && sink.shared[c]) {
      sink.cells.push_back(*sink.shared[c]);
      continue;
    }
    std::span<const PlannedPath> paths(col.paths);
    if (shared) paths = paths.subspan(col.variant_paths_from);
    std::string_view cell = extract_cell(row, paths, sink.scratch);
    if (col.labelled) cell = sink.labels->apply(cell, sink.scratch);
    sink.cells.push_back(cell);
  }
  std::string_view id;
  if (Reached r = row.member(id_key()); r.value && r.value->is_string()) id = r.value->string();
  char order_buf[24];
  std::string_view order_text;
  if (order)
    order_text = {order_buf, static_cast<std::size_t>(
                                 std::to_chars(order_buf, order_buf + sizeof order_buf, *order).ptr - order_buf)};
  char hash[csv::kRowHashV2Size];
  std::size_t hashes_from = 0;
  if (sink.include_hash) {
    const csv::RowFingerprint& fingerprint = product_fingerprint(columns, sink);
    // A shared cell's kind is left as it was: the hash takes the part made with the product.
    for (std::size_t c : sink.typed_columns)
      if (!shared || !sink.shared[c]) sink.kinds[c] = cell_kind(row, columns[c]);
    sink.cells.push_back(order_text);
    const auto parts = shared ? std::span(sink.shared_parts) : std::span<const std::optional<std::string_view>>{};
    if (sink.hashes) {
      hashes_from = sink.hashes->text().size();
      fingerprint.append_text(sink.cells, sink.kinds, sink.hashes->text(), parts);
      std::copy(csv::kRowHashV2Prefix.begin(), csv::kRowHashV2Prefix.end(), hash);
      std::fill(hash + csv::kRowHashV2Prefix.size(), hash + sizeof hash, '0');
    } else if (!fingerprint.hash_into(sink.cells, sink.kinds, hash, parts)) {
      return std::unexpected(AppError(std::string(csv::kRowHashUnavailableText)));
    }
    sink.cells.pop_back();
  }
  const std::size_t hash_index = csv::assemble_record(
      sink.record, shared ? std::span(sink.shared_record) : std::span(sink.cells), type, order_text, id,
      sink.include_hash ? std::optional<std::string_view>(std::string_view(hash, sizeof hash)) : std::nullopt);
  if (shared)
    for (const auto& [field, column] : sink.own_cells) sink.record[field] = sink.cells[column];
  const auto as_csv = shared ? std::span(sink.shared_as_csv) : std::span<const std::uint8_t>{};
  if (!sink.include_hash || !sink.hashes) {
    if (auto w = sink.writer->write_record(sink.record, as_csv); !w)
      return std::unexpected(std::move(w.error()).wrap("write row"));
    return {};
  }
  auto hash_at = sink.writer->write_record_marking(sink.record, as_csv, hash_index);
  if (!hash_at) return std::unexpected(std::move(hash_at.error()).wrap("write row"));
  // The hash cell needs no quotes: its digits follow the prefix.
  sink.hashes->add(hashes_from, *hash_at + csv::kRowHashV2Prefix.size());
  return {};
}

RowsResult flush_parent(const Record& record, const std::vector<ProductColumn>& columns, RowSink& sink) {
  const JValue& product = record.value();
  const std::vector<const JValue*>* variants = product.is_object() ? record.group("ProductVariant") : nullptr;
  const std::size_t variant_count = variants ? variants->size() : 0;
  const JValue* only_default_flag = product.find("hasOnlyDefaultVariant");
  const bool only_default = only_default_flag && only_default_flag->is_true();
  log_flush(record, variant_count, only_default);

  std::vector<ImageRef> images = product_images(record);
  sink.product_record.read(product);
  if (variant_count == 0) {
    RowView row{&sink.product_record, nullptr, images, false};
    if (auto w = write_row(row, columns, sink, "PRODUCT", std::nullopt); !w) return std::unexpected(w.error());
    return 1;
  }
  if (variant_count == 1) {
    const JValue* v = (*variants)[0];
    sink.variant_record.read(*v);
    VariantView variant(sink.variant_record, only_default && v->is_object() && v->size > 0);
    RowView row{&sink.product_record, &variant, images, false};
    if (auto w = write_row(row, columns, sink, "PRODUCT", std::nullopt); !w) return std::unexpected(w.error());
    return 1;
  }
  RowView product_row{&sink.product_record, nullptr, images, false};
  if (auto w = write_row(product_row, columns, sink, "PRODUCT", std::nullopt); !w) return std::unexpected(w.error());
  share_variant_row_cells(sink.product_record, columns, sink);
  std::uint64_t n = 0;
  for (const JValue* v : *variants) {
    sink.variant_record.read(*v);
    VariantView variant(sink.variant_record, false);
    RowView row{&sink.product_record, &variant, {}, true};
    if (auto w = write_row(row, columns, sink, "PRODUCT_VARIANT", ++n, true); !w) return std::unexpected(w.error());
  }
  return 1 + n;
}

}  // namespace velmorada::download
