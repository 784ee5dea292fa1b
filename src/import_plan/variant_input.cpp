/*
 * Writes a variant straight into the output text as a JSON object, without building a tree.
 * append_variant calls the helpers in ascending key order, and each leaves out a member that has
 * no value. ObjectWriter adds the braces and commas: its constructor opens the object and its
 * destructor closes it, so scopes in the code mirror the nesting in the text. All writers share
 * the one output string, so an inner object must be finished before the outer one writes its next
 * key.
 */
#include "import_plan/variant_input.hpp"

#include <algorithm>

#include "import_plan/jsonl.hpp"
#include "wire/json_write.hpp"

namespace velmorada::import_plan {
namespace {

// Writes `"key":` with the separator the object needs before it.
class ObjectWriter {
 public:
  explicit ObjectWriter(std::string& out) : out_(out) { out_ += '{'; }
  ~ObjectWriter() { out_ += '}'; }
  // The keys are the input type's own field names, which need no escaping. Written into room made
  // once: a variant has a dozen of them, and a plan hundreds of thousands of variants.
  std::string& key(std::string_view k) {
    const std::size_t at = out_.size();
    // Two quotes and the colon take 3 characters, and a comma before any key but the first makes
    // 4. The pointer is taken after the resize, which may move the text.
    out_.resize(at + k.size() + (first_ ? 3 : 4));
    char* o = out_.data() + at;
    if (!first_) *o++ = ',';
    first_ = false;
    *o++ = '"';
    o = std::copy(k.begin(), k.end(), o);
    *o++ = '"';
    *o = ':';
    return out_;
  }

 private:
  std::string& out_;
  bool first_ = true;
};

void text_member(ObjectWriter& o, std::string_view key, const std::optional<std::string_view>& v) {
  if (v) wire::append_json_string(o.key(key), *v);
}

void bool_member(ObjectWriter& o, std::string_view key, const std::optional<bool>& v) {
  if (v) o.key(key) += *v ? "true" : "false";
}

void inventory_item(std::string& out, const VariantInput& v) {
  ObjectWriter item(out);
  text_member(item, "cost", v.cost);
  // The end of this block closes weight and then measurement, before "tracked" is written into the
  // item: {"cost":…,"measurement":{"weight":{"unit":…,"value":…}},"tracked":…}.
  if (v.weight) {
    ObjectWriter measurement(item.key("measurement"));
    ObjectWriter weight(measurement.key("weight"));
    wire::append_json_string(weight.key("unit"), v.weight->unit);
    wire::append_double(weight.key("value"), v.weight->value);
  }
  bool_member(item, "tracked", v.tracked);
}

void metafield_objects(std::string& out, const Metafields& list) {
  out += '[';
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (i) out += ',';
    ObjectWriter m(out);
    wire::append_json_string(m.key("key"), list[i].column->key);
    wire::append_json_string(m.key("namespace"), list[i].column->namespace_);
    // The type is read without a test, so a metafield listed here must have a column whose type is
    // known.
    wire::append_json_string(m.key("type"), *list[i].column->type);
    wire::append_json_string(m.key("value"), list[i].value);
  }
  out += ']';
}

void option_values(std::string& out, const VariantInput& v) {
  out += '[';
  for (std::size_t i = 0; i < v.option_values.size(); ++i) {
    if (i) out += ',';
    ObjectWriter o(out);
    // The pair holds the option name first and its value second, while "name" in the input is the
    // value.
    wire::append_json_string(o.key("name"), v.option_values[i].second);
    wire::append_json_string(o.key("optionName"), v.option_values[i].first);
  }
  out += ']';
}

}  // namespace

// A member counts once it is set, whatever it holds: taxable set to false or a position of 0 makes
// the variant not empty.
bool VariantInput::empty() const {
  return !id && !sku && !price && !compare_at_price && !barcode && !cost && !taxable && !tracked && !position &&
         !weight && option_values.empty() && metafields.empty();
}

void append_variant(std::string& out, const VariantInput& v) {
  ObjectWriter o(out);
  text_member(o, "barcode", v.barcode);
  text_member(o, "compareAtPrice", v.compare_at_price);
  text_member(o, "id", v.id);
  // The same three members that inventory_item writes are tested here, so no empty object is
  // written; a new member there must be added to this test too.
  if (v.cost || v.weight || v.tracked) inventory_item(o.key("inventoryItem"), v);
  if (!v.metafields.empty()) metafield_objects(o.key("metafields"), v.metafields);
  if (!v.option_values.empty()) option_values(o.key("optionValues"), v);
  if (v.position) wire::append_integer(o.key("position"), *v.position);
  text_member(o, "price", v.price);
  text_member(o, "sku", v.sku);
  bool_member(o, "taxable", v.taxable);
}

}  // namespace velmorada::import_plan
