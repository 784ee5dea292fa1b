#include "keyring/keyring_entry.hpp"

#include <keyutils.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <system_error>

#include "log/log.hpp"
#include "wire/utf8.hpp"

namespace velmorada::keyring {
namespace {

constexpr std::string_view kTarget = "velmorada_lib::commands::secrets";
constexpr const char* kKeyType = "user";

// The user's own processes only: nothing for the group or anyone else.
constexpr key_perm_t kPermissions = KEY_POS_VIEW | KEY_POS_READ | KEY_POS_WRITE | KEY_POS_SEARCH | KEY_POS_SETATTR |
                                    KEY_USR_VIEW | KEY_USR_READ | KEY_USR_WRITE | KEY_USR_SEARCH;

// The kernel's ways of saying that a key is not (or no longer) there.
bool is_missing(int err) { return err == ENOKEY || err == EKEYEXPIRED || err == EKEYREVOKED; }

}  // namespace

StoreError StoreError::no_entry() { return {Kind::NoEntry, {"No matching entry found in secure storage"}}; }

StoreError StoreError::platform(int err) {
  std::string sys = std::system_category().message(err);
  return {Kind::Platform, {"Platform secure storage failure: " + sys, sys}};
}

StoreError StoreError::bad_encoding() { return {Kind::BadEncoding, {"Data is not UTF-8 encoded"}}; }

std::string StoreError::display() const { return texts.empty() ? std::string() : texts.front(); }

std::expected<Entry, StoreError> Entry::open(std::string description) {
  // The persistent keyring outlives the login session (linking it into this process's keyring
  // makes us its possessor); the user keyring is what is left where the kernel has no persistent one.
  long persistent = keyctl_get_persistent(static_cast<uid_t>(-1), KEY_SPEC_PROCESS_KEYRING);
  if (persistent >= 0) return Entry(static_cast<int>(persistent), std::move(description));
  log::debug(kTarget, "persistent keyring unavailable, using the user keyring",
              {{"error", log::quoted(std::system_category().message(errno))}});
  key_serial_t user = keyctl_get_keyring_ID(KEY_SPEC_USER_KEYRING, 1);
  if (user < 0) return std::unexpected(StoreError::platform(errno));
  return Entry(user, std::move(description));
}

std::expected<int, StoreError> Entry::find() const {
  long id = keyctl_search(keyring_, kKeyType, description_.c_str(), 0);
  if (id >= 0) return static_cast<int>(id);
  if (is_missing(errno)) return std::unexpected(StoreError::no_entry());
  return std::unexpected(StoreError::platform(errno));
}

std::expected<std::string, StoreError> Entry::get_secret() const {
  auto id = find();
  if (!id) return std::unexpected(id.error());
  void* raw = nullptr;
  int n = keyctl_read_alloc(*id, &raw);
  if (n < 0) {
    if (is_missing(errno)) return std::unexpected(StoreError::no_entry());
    return std::unexpected(StoreError::platform(errno));
  }
  std::unique_ptr<void, decltype(&std::free)> owned(raw, &std::free);
  std::string text(static_cast<const char*>(raw), static_cast<std::size_t>(n));
  if (!wire::is_utf8(text)) return std::unexpected(StoreError::bad_encoding());
  return text;
}

std::expected<void, StoreError> Entry::set_secret(std::string_view secret) const {
  key_serial_t id = add_key(kKeyType, description_.c_str(), secret.data(), secret.size(), keyring_);
  if (id < 0) return std::unexpected(StoreError::platform(errno));
  if (keyctl_setperm(id, kPermissions) < 0) return std::unexpected(StoreError::platform(errno));
  return {};
}

std::expected<void, StoreError> Entry::delete_entry() const {
  auto id = find();
  if (!id) return std::unexpected(id.error());
  if (keyctl_invalidate(*id) < 0) {
    if (is_missing(errno)) return std::unexpected(StoreError::no_entry());
    return std::unexpected(StoreError::platform(errno));
  }
  return {};
}

}  // namespace velmorada::keyring
