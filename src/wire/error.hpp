#pragma once
// The one failure of the wire layer: a text that does not read as JSON, or a JSON value that does
// not read as what was asked for. Its text is the reader's own ("missing field `k`", "invalid type:
// …, expected …", "EOF while parsing a value at line 1 column 3"); a caller puts its context in
// front of it (error::from).
#include <expected>
#include <string>

namespace velmorada::wire {

struct Error {
  std::string text;
  bool operator==(const Error&) const = default;
};

// What a wire reader answers: the value, or why it did not read.
template <class T>
using R = std::expected<T, Error>;

inline std::unexpected<Error> refuse(std::string text) { return std::unexpected(Error{std::move(text)}); }

}  // namespace velmorada::wire
