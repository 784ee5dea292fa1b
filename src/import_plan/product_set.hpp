#pragma once
// One product group of an edited product CSV (its product row and variant rows) as the input
// object of the platform's productSet mutation.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "import_plan/category_resolver.hpp"
#include "import_plan/media.hpp"
#include "import_plan/metafield_coerce.hpp"
#include "import_plan/metafields.hpp"
#include "import_plan/product_columns.hpp"
#include "import_plan/variant_input.hpp"

namespace velmorada::import_plan {

// The product's option list: option names in order of first appearance, each with its distinct values.
using OptionList = std::vector<std::pair<std::string, std::vector<std::string>>>;
void push_option(OptionList& options, std::string_view name, std::string_view value);

// The members of the productSet input that a row's cells give, in the input's key order (which
// is also the order of their names).
enum class InputMember : std::uint8_t {
  Category,
  DescriptionHtml,
  Files,
  Handle,
  MetafieldList,
  ProductType,
  Status,
  Tags,
  Title,
  Vendor,
};
inline constexpr std::size_t kInputMembers = 10;

// The member's name in the input.
std::string_view input_member_name(InputMember m);

// Those members as their JSON texts, each written once when the row is read: a tree keyed by
// name cost more to build, search, write and free than the few members it held.
class InputMembers {
 public:
  void set_text(InputMember m, std::string_view text);  // as a JSON string
  void set_json(InputMember m, const SortedJson& value);
  // A list written as `json`, of `count` elements.
  void set_list(InputMember m, std::string json, std::size_t count);
  void erase(InputMember m) { slot(m) = {}; }
  bool has(InputMember m) const { return !slot(m).json.empty(); }
  // The member's JSON text; empty when absent.
  std::string_view json(InputMember m) const { return slot(m).json; }
  // The elements of a list member; 0 for any other or an absent one.
  std::size_t list_size(InputMember m) const { return slot(m).count; }

 private:
  struct Slot {
    std::string json;
    std::size_t count = 0;
  };
  Slot& slot(InputMember m) { return slots_[static_cast<std::size_t>(m)]; }
  const Slot& slot(InputMember m) const { return slots_[static_cast<std::size_t>(m)]; }
  std::array<Slot, kInputMembers> slots_;
};

// The productSet input: `input` holds its members except `productOptions` and `variants`, which
// are kept apart (each present in the input when not empty) and written into the line with the
// rest by append_input: they are most of a product's input, and a tree of small values costs far
// more to build, write and free than the line they make.
struct ProductSetBuild {
  InputMembers input;
  OptionList options;
  std::vector<VariantInput> variants;
  Metafields product_metafields;  // for the metafields step (existing products only)
  std::vector<std::pair<std::string, Metafields>> variant_metafields;  // per existing variant's gid
  // Price columns of the product row left out: on an existing product without variant rows they
  // show the lowest variant price, which belongs to no one variant.
  std::vector<std::string> ignored_price_columns;
  // An existing product's images as its row shows them: its `files` depend on the media the store
  // holds, which the plan matches them with.
  std::vector<RowImage> images;
};

struct ProductSetContext {
  const ProductColumns& columns;
  const import_plan::LabelResolver* labels;  // none when the store has no labels
  const CategoryResolver& categories;
  const Rows& rows;  // the file's rows, which messages name by number
};

// Builds the variant of one source row (a variant row, or the product row standing in for the
// only variant) and records its options; metafields of an existing variant go to `build` instead.
// With `skip_prices` the source's price columns are not read. None when the source cannot become a
// valid variant; the reason is then already in `issues`.
std::optional<VariantInput> build_variant(const ProductSetContext& ctx, const Row& source, bool is_variant_row,
                                          bool skip_prices, OptionList& options, ProductSetBuild& build,
                                          PlanIssues& issues);

// None when the group cannot be used; the reason is then already in `issues`.
std::optional<ProductSetBuild> build_product_set(const ProductSetContext& ctx, const Row& product_row,
                                                 const std::vector<const Row*>& variant_rows, bool creates,
                                                 PlanIssues& issues);

// Makes the variant built from an existing product's own row (the group has no variant rows) the
// store's only variant `variant_id`, so productSet updates that variant in place instead of
// replacing it. The row's variant cells then came from that variant (an export with variants
// writes a one-variant product as its product row alone), so its prices are read too; its
// metafields go to the metafields step by gid, as an existing variant's do.
void adopt_only_variant(const ProductSetContext& ctx, const Row& product_row, std::string_view variant_id,
                        ProductSetBuild& build);

// The whole ProductSetInput object, keys in ascending order.
void append_input(std::string& out, const ProductSetBuild& build);

// The label messages name a product by: its first cell, else its id cell.
std::string product_label(const Row& product_row, std::optional<std::size_t> id_column);

}  // namespace velmorada::import_plan
