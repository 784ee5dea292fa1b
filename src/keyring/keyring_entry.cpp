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

AppError platform_failure(int err) {
  std::string sys = std::system_category().message(err);
  return AppError(sys).wrap("Platform secure storage failure: " + sys);
}

}  // namespace

Result<Entry> Entry::open(std::string description) {
  // The persistent keyring outlives the login session (linking it into this process's keyring
  // makes us its possessor); the user keyring is what is left where the kernel has no persistent one.
  long persistent = keyctl_get_persistent(static_cast<uid_t>(-1), KEY_SPEC_PROCESS_KEYRING);
  if (persistent >= 0) return Entry(static_cast<int>(persistent), std::move(description));
  log::debug(kTarget, "persistent keyring unavailable, using the user keyring",
             {{"error", log::quoted(std::system_category().message(errno))}});
  key_serial_t user = keyctl_get_keyring_ID(KEY_SPEC_USER_KEYRING, 1);
  if (user < 0) return std::unexpected(platform_failure(errno));
  return Entry(user, std::move(description));
}

Result<std::optional<int>> Entry::find() const {
  long id = keyctl_search(keyring_, kKeyType, description_.c_str(), 0);
  if (id >= 0) return static_cast<int>(id);
  if (is_missing(errno)) return std::nullopt;
  return std::unexpected(platform_failure(errno));
}

Result<std::optional<std::string>> Entry::get_secret() const {
  auto id = find();
  if (!id) return std::unexpected(id.error());
  if (!*id) return std::nullopt;
  void* raw = nullptr;
  int n = keyctl_read_alloc(**id, &raw);
  if (n < 0) {
    if (is_missing(errno)) return std::nullopt;
    return std::unexpected(platform_failure(errno));
  }
  std::unique_ptr<void, decltype(&std::free)> owned(raw, &std::free);
  std::string text(static_cast<const char*>(raw), static_cast<std::size_t>(n));
  if (!wire::is_utf8(text)) return fail("Data is not UTF-8 encoded");
  return text;
}

Result<void> Entry::set_secret(std::string_view secret) const {
  key_serial_t id = add_key(kKeyType, description_.c_str(), secret.data(), secret.size(), keyring_);
  if (id < 0) return std::unexpected(platform_failure(errno));
  if (keyctl_setperm(id, kPermissions) < 0) return std::unexpected(platform_failure(errno));
  return {};
}

Result<bool> Entry::delete_entry() const {
  auto id = find();
  if (!id) return std::unexpected(id.error());
  if (!*id) return false;
  if (keyctl_invalidate(**id) < 0) {
    if (is_missing(errno)) return false;
    return std::unexpected(platform_failure(errno));
  }
  return true;
}

}  // namespace velmorada::keyring
