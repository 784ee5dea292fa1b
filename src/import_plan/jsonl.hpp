#pragma once
// Writing the JSON lines of a step with the one JSON writer: compact, object keys in ascending byte order at every
// depth, text escaped as JSON requires (other characters as UTF-8), a line feed after each line. The upsert and
// metafields steps of a large file are hundreds of megabytes, so lines are written straight into the step's text.
#include <span>
#include <string>
#include <string_view>

#include "import_plan/metafield_coerce.hpp"
#include "import_plan/metafields.hpp"

namespace velmorada::import_plan {

// A value alone, in the same form, is wire::append_json (SortedJson iterates in key order).
void append_line(std::string& out, const import_plan::SortedJson& line);
// {"metafields":[{"key","namespace","ownerId","type","value"},...]}
void append_metafields_line(std::string& out, std::span<const Metafield> list, std::string_view owner);

}  // namespace velmorada::import_plan
