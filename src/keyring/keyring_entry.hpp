#pragma once
// One secret text kept in the Linux kernel's key retention service, filed under a description in
// the user's persistent keyring (or, where the kernel has none, the user keyring). Only the user's
// own processes can read it; the kernel keeps it in memory, so a reboot clears it.
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "error/error.hpp"

namespace velmorada::keyring {

class Entry {
 public:
  // Finds the keyring that holds the entry; nothing is read yet. The key service's failures read
  // "Platform secure storage failure: {}" over the system's error.
  static Result<Entry> open(std::string description);

  // The secret text; none when there is no entry. "Data is not UTF-8 encoded" when it is not text.
  Result<std::optional<std::string>> get_secret() const;
  // Creates the entry or replaces its text, readable and writable by the user only.
  Result<void> set_secret(std::string_view secret) const;
  // Removes the entry; false when there was none.
  Result<bool> delete_entry() const;

  const std::string& description() const { return description_; }

 private:
  Entry(int keyring, std::string description) : keyring_(keyring), description_(std::move(description)) {}
  Result<std::optional<int>> find() const;

  int keyring_;
  std::string description_;
};

}  // namespace velmorada::keyring
