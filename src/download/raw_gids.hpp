#pragma once
// The metaobject ids a result line can hold, read off its raw text without parsing it. Almost
// every line of a large file holds only ids the scan has already met (or none at all); such a line
// cannot add anything, so it is not parsed. The reading is conservative: whenever the text holds a
// form whose ids only a parse can tell, it says so, and the line is parsed as before.
#include <string_view>
#include <vector>

namespace velmorada::download {

// False when the line must be parsed to know its ids. True when every id its strings (and the
// JSON lists inside them, at any depth) could yield is in `out`, then listed as it would be read.
bool raw_metaobject_gids(std::string_view line, std::vector<std::string_view>& out);

}  // namespace velmorada::download
