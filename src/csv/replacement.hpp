#pragma once
// A CSV that replaces the user's file only once it is whole: the records go to a temporary file
// in the destination's folder, which is renamed over the destination on commit. Released without
// a commit (any failure), the temporary file is removed and the destination is left as it was.
// A destination that is a device or a pipe is written directly; through a symbolic link, the
// file it names is replaced.
#include <expected>
#include <filesystem>
#include <optional>
#include <string>

#include "csv/writer.hpp"
#include "error/error.hpp"

namespace velmorada::csv {

class Replacement {
 public:
  // The error is the system's text for the temporary file, which fails where the destination
  // itself could not be created (missing folder, no write permission).
  static Result<Replacement> create(const std::filesystem::path& dest);

  Replacement(Replacement&& other) noexcept;
  Replacement& operator=(Replacement&&) = delete;
  Replacement(const Replacement&) = delete;
  ~Replacement();

  Writer& writer() { return *writer_; }
  // Writes out the buffer, closes the temporary file and renames it over the destination.
  Result<void> commit();

 private:
  Replacement(Writer writer, std::filesystem::path temp, std::filesystem::path dest);

  std::optional<Writer> writer_;
  std::filesystem::path temp_;  // empty when writing the destination directly
  std::filesystem::path dest_;
  bool done_ = false;
};

}  // namespace velmorada::csv
