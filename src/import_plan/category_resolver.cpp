/*
 * Matches names to gids through two maps filled from the same labels; both sides are trimmed
 * alike, so white space around a name does not affect the match.
 */
#include "import_plan/category_resolver.hpp"

#include "wire/casing.hpp"
#include "wire/trim.hpp"

namespace velmorada::import_plan {

CategoryResolver CategoryResolver::from_labels(const std::vector<records::CategoryResolution>& labels) {
  CategoryResolver r;
  for (const auto& l : labels) {
    if (!l.gid) continue;
    std::string name = wire::trim(l.full_name);
    if (name.empty()) continue;
    r.lower_.try_emplace(wire::to_lower(name), *l.gid);
    // Must come after the lower-case insert, which still reads `name` before it is moved away
    // here.
    r.exact_.try_emplace(std::move(name), *l.gid);
  }
  return r;
}

std::optional<std::string> CategoryResolver::lookup(std::string_view name) const {
  std::string trimmed = wire::trim(name);
  if (auto it = exact_.find(trimmed); it != exact_.end()) return it->second;
  // With labels "Shoes" then "SHOES", "shoes" gets the first one's gid. A blank name finds
  // nothing, since no empty key is stored.
  if (auto it = lower_.find(wire::to_lower(trimmed)); it != lower_.end()) return it->second;
  return std::nullopt;
}

}  // namespace velmorada::import_plan
