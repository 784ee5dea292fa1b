#pragma once
// One secret text kept in the Linux kernel's key retention service, filed under a description in
// the user's persistent keyring (or, where the kernel has none, the user keyring). Only the user's
// own processes can read it; the kernel keeps it in memory, so a reboot clears it.
#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace velmorada::keyring {

// A failure of the key service with its text and, where there is one, the system error under it.
struct StoreError {
  enum class Kind { NoEntry, Platform, BadEncoding };
  Kind kind;
  std::vector<std::string> texts;  // outermost first

  static StoreError no_entry();
  static StoreError platform(int err);  // "Platform secure storage failure: {}" over the system error
  static StoreError bad_encoding();     // "Data is not UTF-8 encoded"
  std::string display() const;
};

class Entry {
 public:
  // Finds the keyring that holds the entry; nothing is read yet.
  static std::expected<Entry, StoreError> open(std::string description);

  // The secret text; NoEntry when there is none.
  std::expected<std::string, StoreError> get_secret() const;
  // Creates the entry or replaces its text, readable and writable by the user only.
  std::expected<void, StoreError> set_secret(std::string_view secret) const;
  // Removes the entry; NoEntry when there was none.
  std::expected<void, StoreError> delete_entry() const;

  const std::string& description() const { return description_; }

 private:
  Entry(int keyring, std::string description) : keyring_(keyring), description_(std::move(description)) {}
  std::expected<int, StoreError> find() const;

  int keyring_;
  std::string description_;
};

}  // namespace velmorada::keyring
