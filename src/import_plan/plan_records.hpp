#pragma once
// The plans the two import-plan commands return: bulk steps (a mutation text and its JSON lines of
// variables), counts and the messages the user sees before anything is sent.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "import_plan/membership.hpp"
#include "wire/json_read.hpp"

namespace velmorada::import_plan {

struct ImportPlanPart {
  std::string jsonl;  // one compact JSON object per line, each ended by a line feed
  std::string mutation;
  std::uint64_t line_count = 0;
  bool operator==(const ImportPlanPart&) const = default;
};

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
};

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
};

// Keys in declaration order; absent steps as null. The steps' texts are moved into the result:
// they can be hundreds of megabytes.
Json to_json(ImportPlanPart part);
Json to_json(ImportPlan plan);
Json to_json(CollectionImportPlan plan);

// A step exists exactly when it has lines.
std::optional<ImportPlanPart> make_part(std::string jsonl, std::string_view mutation, std::uint64_t count);

}  // namespace velmorada::import_plan
