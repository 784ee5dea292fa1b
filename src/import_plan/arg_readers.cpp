#include "import_plan/arg_readers.hpp"

namespace velmorada::commands::import_plan {

jr::R<Rows> read_row_views(const Json& v) {
  auto cell = [](const Json& c) -> jr::R<std::string_view> {
    if (!c.is_string()) return std::unexpected(jr::invalid_type(c, "a string"));
    return std::string_view(c.get_ref<const std::string&>());
  };
  return jr::read_list(v, [&](const Json& row) { return jr::read_list(row, cell); });
}

jr::R<std::vector<models::MetafieldDefinition>> read_definitions(const Json& v) {
  return jr::read_list(v, models::metafield_definition_spec().reader());
}
jr::R<std::vector<metafield_coerce::MetaobjectLabelRow>> read_label_rows(const Json& v) {
  return jr::read_list(v, metafield_coerce::metaobject_label_row_spec().reader());
}
jr::R<std::vector<models::CategoryResolution>> read_categories(const Json& v) {
  return jr::read_list(v, models::category_resolution_spec().reader());
}
jr::R<std::vector<models::VariantProduct>> read_variant_products(const Json& v) {
  return jr::read_list(v, models::variant_product_spec().reader());
}
jr::R<std::vector<models::HandleResolution>> read_handles(const Json& v) {
  return jr::read_list(v, models::handle_resolution_spec().reader());
}

}  // namespace velmorada::commands::import_plan
