#pragma once
// Readers for the list arguments of the two import-plan commands; one bad element refuses the list.
#include <memory>
#include <string_view>
#include <vector>

#include "import_plan/cells.hpp"
#include "import_plan/media.hpp"
#include "import_plan/membership.hpp"
#include "import_plan/metafield_coerce.hpp"
#include "import_plan/store_filled.hpp"
#include "records/records.hpp"
#include "wire/arena.hpp"
#include "wire/json_parser.hpp"
#include "wire/json_read.hpp"

namespace velmorada::import_plan {

// The rows as views into `v`, which must outlive them (the command's own arguments do).
wire::R<Rows> read_row_views(const Json& v);

// The rows, with whatever their cells point into besides the call's own arguments.
struct RowTable {
  wire::Arena unescaped;         // cells that needed unescaping
  std::unique_ptr<Json> parsed;  // the rows' tree, when their text had to be read into one
  Rows rows;
  const Rows* read = nullptr;  // instead of `rows`: the table read with the message, which outlives it
  const Rows& all() const { return read ? *read : rows; }
};
// Reads the rows argument from the table read with the message when there is one, else from its
// JSON text (the fast way for a large file) or from its JSON value (the cells then view into it);
// either way a misshapen one is refused with the text read_row_views gives.
struct ReadRowTable {
  wire::R<RowTable> operator()(std::string_view text, const wire::StringTable* table = nullptr) const;
  wire::R<RowTable> operator()(const Json& v) const;
};

wire::R<std::vector<records::MetafieldDefinition>> read_definitions(const Json& v);
wire::R<std::vector<import_plan::MetaobjectLabelRow>> read_label_rows(const Json& v);
wire::R<std::vector<records::CategoryResolution>> read_categories(const Json& v);
wire::R<std::vector<records::VariantProduct>> read_variant_products(const Json& v);
wire::R<std::vector<records::ProductVariants>> read_product_variants(const Json& v);
wire::R<std::vector<records::HandleResolution>> read_handles(const Json& v);
wire::R<std::vector<ProductMedia>> read_product_media(const Json& v);
// The store lookup `productMedia` from its JSON text (records made straight from the text's values,
// without a tree of them) or from its JSON value; either way refused, when misshapen, with the text
// read_product_media gives.
struct ReadProductMedia {
  wire::R<std::vector<ProductMedia>> operator()(std::string_view text) const;
  wire::R<std::vector<ProductMedia>> operator()(const Json& v) const;
};
wire::R<std::vector<StoreMembers>> read_store_members(const Json& v);
wire::R<std::vector<FilledColumns>> read_filled_columns(const Json& v);
// The store lookup `storeFilled` from its JSON text (views into it) or from its JSON value; either
// way refused, when misshapen, with the text read_filled_columns gives.
struct ReadFilledTable {
  wire::R<FilledTable> operator()(std::string_view text) const;
  wire::R<FilledTable> operator()(const Json& v) const;
};

}  // namespace velmorada::import_plan
