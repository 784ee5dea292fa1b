#pragma once
// The plans the two import-plan commands return: bulk steps (a mutation text and its JSON lines of
// variables), counts and the messages the user sees before anything is sent.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "import_plan/membership.hpp"
#include "wire/record.hpp"

namespace velmorada::import_plan {

struct ImportPlanPart {
  std::string jsonl;  // one compact JSON object per line, each ended by a line feed
  std::string mutation;
  std::uint64_t line_count = 0;
  bool operator==(const ImportPlanPart&) const = default;
};

constexpr auto record_table(wire::Tag<ImportPlanPart>) {
  using R = ImportPlanPart;
  return wire::table<R>("ImportPlanPart", wire::field("jsonl", &R::jsonl), wire::field("mutation", &R::mutation),
                        wire::field("lineCount", &R::line_count));
}

struct ImportPlan {
  std::optional<ImportPlanPart> upsert;
  std::optional<ImportPlanPart> delete_;
  std::optional<ImportPlanPart> variant_delete;
  std::optional<ImportPlanPart> metafields;
  std::uint64_t upsert_product_count = 0;
  std::uint64_t delete_product_count = 0;
  std::uint64_t variant_delete_count = 0;
  std::uint64_t metafields_count = 0;
  std::uint64_t skipped_rows = 0;
  std::uint64_t skipped_unchanged_rows = 0;
  std::vector<std::string> unknown_metafields;
  std::vector<std::string> coercion_errors;
  std::vector<std::string> guard_warnings;
  std::vector<std::uint64_t> acted_row_indices;
  // What the plan leaves as the store has it although the file holds something else there:
  // said before anything is written, so that no edit is dropped without a word.
  std::vector<std::string> notices;
};

// Absent steps are written as null.
constexpr auto record_table(wire::Tag<ImportPlan>) {
  using R = ImportPlan;
  return wire::table<R>(
      "ImportPlan", wire::field("upsert", &R::upsert), wire::field("delete", &R::delete_),
      wire::field("variantDelete", &R::variant_delete), wire::field("metafields", &R::metafields),
      wire::field("upsertProductCount", &R::upsert_product_count),
      wire::field("deleteProductCount", &R::delete_product_count),
      wire::field("variantDeleteCount", &R::variant_delete_count), wire::field("metafieldsCount", &R::metafields_count),
      wire::field("skippedRows", &R::skipped_rows), wire::field("skippedUnchangedRows", &R::skipped_unchanged_rows),
      wire::field("unknownMetafields", &R::unknown_metafields), wire::field("coercionErrors", &R::coercion_errors),
      wire::field("guardWarnings", &R::guard_warnings), wire::field("actedRowIndices", &R::acted_row_indices),
      wire::field("notices", &R::notices));
}

struct CollectionImportPlan {
  std::optional<ImportPlanPart> create;
  std::optional<ImportPlanPart> update;
  std::optional<ImportPlanPart> delete_;
  std::uint64_t create_count = 0;
  std::uint64_t update_count = 0;
  std::uint64_t delete_count = 0;
  std::uint64_t skipped_rows = 0;
  std::uint64_t skipped_unchanged_rows = 0;
  std::vector<std::string> unknown_metafields;
  std::vector<std::string> coercion_errors;
  std::vector<std::string> guard_warnings;
  std::vector<std::uint64_t> acted_row_indices;
  // Membership changes of custom collections, run as ordinary calls after the bulk steps
  // (apply_collection_membership).
  std::vector<MembershipChange> membership;
  // What the plan leaves as the store has it although the file holds something else there.
  std::vector<std::string> notices;
};

constexpr auto record_table(wire::Tag<CollectionImportPlan>) {
  using R = CollectionImportPlan;
  return wire::table<R>(
      "CollectionImportPlan", wire::field("create", &R::create), wire::field("update", &R::update),
      wire::field("delete", &R::delete_), wire::field("createCount", &R::create_count),
      wire::field("updateCount", &R::update_count), wire::field("deleteCount", &R::delete_count),
      wire::field("skippedRows", &R::skipped_rows), wire::field("skippedUnchangedRows", &R::skipped_unchanged_rows),
      wire::field("unknownMetafields", &R::unknown_metafields), wire::field("coercionErrors", &R::coercion_errors),
      wire::field("guardWarnings", &R::guard_warnings), wire::field("actedRowIndices", &R::acted_row_indices),
      wire::field("membership", &R::membership), wire::field("notices", &R::notices));
}

// The plans are written with wire::to_json; given as rvalues, the steps' texts are moved into the
// result: they can be hundreds of megabytes.

// A step exists exactly when it has lines.
std::optional<ImportPlanPart> make_part(std::string jsonl, std::string_view mutation, std::uint64_t count);

}  // namespace velmorada::import_plan
