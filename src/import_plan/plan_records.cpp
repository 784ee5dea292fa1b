#include "import_plan/plan_records.hpp"

namespace velmorada::import_plan {
namespace {

// Room for every member up front: the members of a JSON object sit in one vector whose elements
// are copied, not moved, when it grows, and a step's text may be hundreds of megabytes.
Json object_with_room(std::size_t members) {
  Json j = Json::object();
  j.get_ref<Json::object_t&>().reserve(members);
  return j;
}

Json part_or_null(std::optional<ImportPlanPart>& part) { return part ? to_json(std::move(*part)) : Json(nullptr); }

}  // namespace

Json to_json(ImportPlanPart part) {
  Json j = object_with_room(3);
  j["jsonl"] = std::move(part.jsonl);
  j["mutation"] = std::move(part.mutation);
  j["lineCount"] = part.line_count;
  return j;
}

Json to_json(ImportPlan p) {
  Json j = object_with_room(14);
  j["upsert"] = part_or_null(p.upsert);
  j["delete"] = part_or_null(p.delete_);
  j["variantDelete"] = part_or_null(p.variant_delete);
  j["metafields"] = part_or_null(p.metafields);
  j["upsertProductCount"] = p.upsert_product_count;
  j["deleteProductCount"] = p.delete_product_count;
  j["variantDeleteCount"] = p.variant_delete_count;
  j["metafieldsCount"] = p.metafields_count;
  j["skippedRows"] = p.skipped_rows;
  j["skippedUnchangedRows"] = p.skipped_unchanged_rows;
  j["unknownMetafields"] = std::move(p.unknown_metafields);
  j["coercionErrors"] = std::move(p.coercion_errors);
  j["guardWarnings"] = std::move(p.guard_warnings);
  j["actedRowIndices"] = std::move(p.acted_row_indices);
  return j;
}

Json to_json(CollectionImportPlan p) {
  Json j = object_with_room(13);
  j["create"] = part_or_null(p.create);
  j["update"] = part_or_null(p.update);
  j["delete"] = part_or_null(p.delete_);
  j["createCount"] = p.create_count;
  j["updateCount"] = p.update_count;
  j["deleteCount"] = p.delete_count;
  j["skippedRows"] = p.skipped_rows;
  j["skippedUnchangedRows"] = p.skipped_unchanged_rows;
  j["unknownMetafields"] = std::move(p.unknown_metafields);
  j["coercionErrors"] = std::move(p.coercion_errors);
  j["guardWarnings"] = std::move(p.guard_warnings);
  j["actedRowIndices"] = std::move(p.acted_row_indices);
  Json membership = Json::array();
  for (const auto& c : p.membership) membership.push_back(to_json(c));
  j["membership"] = std::move(membership);
  return j;
}

std::optional<ImportPlanPart> make_part(std::string jsonl, std::string_view mutation, std::uint64_t count) {
  if (count == 0) return std::nullopt;
  return ImportPlanPart{std::move(jsonl), std::string(mutation), count};
}

}  // namespace velmorada::import_plan
