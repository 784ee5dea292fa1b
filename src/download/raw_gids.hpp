#pragma once
// The metaobject ids a result line can hold, read off its raw text without parsing it. Almost
// every line of a large file holds only ids the scan has already met (or none at all); such a line
// cannot add anything, so it is not parsed. The reading is conservative: whenever the text holds a
// form whose ids only a parse can tell, it says so, and the line is parsed as before. The same
// pass checks the line's UTF-8, so the scan reads each byte once.
#include <cstdint>
#include <string_view>
#include <vector>

namespace velmorada::download {

enum class RawRead : std::uint8_t {
  NotUtf8,     // the line is not well-formed UTF-8 (wire::utf8_error tells what is wrong)
  NeedsParse,  // well-formed, but only a parse can tell its ids
  IdsTold,     // well-formed, and every id its strings (and the JSON lists inside them, at any
               // depth) could yield is in the ids, listed as it would be read
};

// The vector instructions the line is read with.
enum class RawReadForm : std::uint8_t { Baseline, Avx2 };
// The quickest form the processor runs.
RawReadForm raw_read_form();

// One line as the file has it (white space around it included). A form the processor does not
// run is not asked for; the tests ask for each one it runs.
RawRead read_raw_line(std::string_view line, std::vector<std::string_view>& ids, RawReadForm form = raw_read_form());

}  // namespace velmorada::download
