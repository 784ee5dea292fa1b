#pragma once
// The generated product file both import-plan benches plan: product rows each followed by their
// variant rows, in the typed-row export layout, with the store's reference data to go with it.
#include <string>
#include <vector>

#include "wire/json_read.hpp"

namespace bench_import_plan {

using velmorada::Json;

struct Column {
  std::string header;
  std::string type;  // metafield type, for metafield columns
};

// The columns of an export with variants and row hashes, as the export names and orders them: the
// chosen data columns, the variant count it records, then the meta columns.
// 60 columns: product fields, five images, variant fields, three options, 12 product and 9 variant
// metafields of 12 types.
std::vector<Column> wide_columns();
// 29 of them: the product and variant fields most files carry, one image, two options, two
// product metafields.
std::vector<Column> narrow_columns();

// The cell of `col` in the row of product `p` (variant `v`, 0 for the product row) of a product
// with `variants` variants.
std::string cell(const Column& col, int p, int v, int variants);

// The headers and the metafield definitions of the columns.
Json headers(const std::vector<Column>& cols);
Json product_definitions(const std::vector<Column>& cols);
Json variant_definitions(const std::vector<Column>& cols);

// `products` products with `variants` variant rows each, as exported (the fingerprint of each row
// in "HASH") and then edited: every product row's title changed, the variant rows left alone.
// Their JSON text, written straight into `out`.
void append_rows_text(std::string& out, const std::vector<Column>& cols, int products, int variants);

// The reference data: 200 metaobject labels and the one category the file names.
Json metaobject_labels();
Json category_labels();

// What the window looks up in the store for the products a first plan writes, and hands to the
// plan it shows: each product's media (the images its cells show) and the columns with a store
// value of each product and variant (all the file fills).
Json product_media(const std::vector<Column>& cols, int products);
Json store_filled(const std::vector<Column>& cols, int products, int variants);

// The arguments object of build_import_plan for the file, as the window's plan call sends it, as
// JSON text written without building its tree (which for a large file costs many times the text).
std::string product_args_text(const std::vector<Column>& cols, int products, int variants);

// A metafield definition of "namespace.key".
Json definition(int n, const std::string& ns_key, const std::string& type);

}  // namespace bench_import_plan
