/*
 * Builds one bulk step; the caller's count alone decides whether it exists, as the text is not
 * inspected.
 */
#include "import_plan/plan_records.hpp"

namespace velmorada::import_plan {

std::optional<ImportPlanPart> make_part(std::string jsonl, std::string_view mutation, std::uint64_t count) {
  if (count == 0) return std::nullopt;
  return ImportPlanPart{std::move(jsonl), std::string(mutation), count};
}

}  // namespace velmorada::import_plan
