#pragma once
// How a JSON value is written back as text in an export cell: numbers by the one number rule,
// arrays and objects as compact JSON with object members in ascending byte order of their keys.
#include <string>

#include "wire/json_value.hpp"

namespace velmorada::download {

using wire::JValue;

// Integers in plain decimal, other numbers as wire::append_double writes them.
void append_number(std::string& out, const JValue& v);

// Compact JSON: no blanks, sorted keys (a repeated key written once, with its last value), strings
// escaped as JSON requires and everything else, non-ASCII included, written as it is.
void append_compact_json(std::string& out, const JValue& v);

}  // namespace velmorada::download
