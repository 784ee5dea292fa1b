#pragma once
// Taxonomy category names, as the file writes them, to the category gids the interface found for them.
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "records/records.hpp"

namespace velmorada::import_plan {

class CategoryResolver {
 public:
  // Keyed by the trimmed name and by its lower case; entries without a gid or a name are left
  // out, and the first entry for a key keeps it.
  static CategoryResolver from_labels(const std::vector<records::CategoryResolution>& labels);

  // The exact name first, then its lower case.
  std::optional<std::string> lookup(std::string_view name) const;

 private:
  std::unordered_map<std::string, std::string> exact_;
  std::unordered_map<std::string, std::string> lower_;
};

}  // namespace velmorada::import_plan
