/*
 * Keeps store access tokens as one JSON object in a single credential-store entry and serves the
 * save, load, load-all and delete commands on it. Each command reads its arguments first, then
 * passes a short step to with_token_map, which takes the lock, opens the entry, decodes the map
 * and hands both over. A step that changes the map sends it back through write_map, or deletes the
 * entry once the map is empty. The map is decoded afresh for each command and not kept between
 * calls.
 */
#include "commands/secrets.hpp"

#include <atomic>
#include <exception>
#include <mutex>

#include <fmt/format.h>

#include "http/http.hpp"
#include "log/log.hpp"
#include "wire/json_write.hpp"
#include "wire/utf8.hpp"

namespace velmorada::commands::secrets {
namespace {

constexpr std::string_view kTarget = "velmorada_lib::commands::secrets";

// Separate from g_lock because entry() calls entry_description() while with_token_map already
// holds g_lock, and a std::mutex must not be locked twice by one thread.
std::mutex g_description_mutex;
std::string g_test_description;

// Serialises every read-modify-write of the entry within this process. A command that ends by an
// exception while holding it marks it poisoned for the rest of the process: the map it was writing
// may be half done, so later commands refuse rather than build on it.
std::mutex g_lock;
std::atomic<bool> g_poisoned{false};

// Holds g_lock for one command and notices on the way out whether an exception is leaving its
// scope. An error returned as a Result does not count, so ordinary failures leave the store
// usable.
class Held {
 public:
  // The count at entry is the baseline, so an exception already in flight is not blamed on this
  // command: 1 on entry and 1 on exit does not poison, 0 and then 1 does.
  Held() : lock_(g_lock), exceptions_(std::uncaught_exceptions()) {}
  ~Held() {
    // The destructor body runs before lock_ is destroyed, so the flag is set while the mutex is
    // still held and the next holder sees it.
    if (std::uncaught_exceptions() > exceptions_) g_poisoned = true;
  }
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;

 private:
  std::unique_lock<std::mutex> lock_;
  int exceptions_;
};

// The frame of every token command: the lock, the entry, the map, then the command's own step.
template <class Step>
Result<Json> with_token_map(Step step) {
  // The lock comes before the flag test, so a command that waited for a failing one sees the flag
  // it left. The mutex is not recursive: a step must not call with_token_map again.
  Held held;
  if (g_poisoned) return fail("token store lock poisoned: poisoned lock: another task failed inside");
  auto e = entry();
  if (!e) return std::unexpected(e.error());
  auto map = read_map(*e);
  if (!map) return std::unexpected(map.error());
  return step(*e, *map);
}

}  // namespace

std::string entry_description() {
  std::lock_guard lock(g_description_mutex);
  if (!g_test_description.empty()) return g_test_description;
  return fmt::format("{}:{}", kService, kUser);
}

void use_entry_description_for_tests(std::string description) {
  std::lock_guard lock(g_description_mutex);
  g_test_description = std::move(description);
}

Result<keyring::Entry> entry() {
  auto e = keyring::Entry::open(entry_description());
  if (!e) {
    log_error_event("failed to construct keyring entry", e.error().outermost());
    return std::unexpected(std::move(e.error()).wrap("Keychain error"));
  }
  return std::move(*e);
}

// One value that is not a string fails the whole decode: {"a":"x","b":5} gives an error, not a map
// holding only a, so a later write cannot drop b unnoticed.
Result<StoredTokens> decode_map(std::string_view text) {
  auto parsed = wire::parse(text);
  if (!parsed) return std::unexpected(error::from(parsed.error()));
  if (!parsed->is_object()) return fail(wire::invalid_type(*parsed, "a map"));
  StoredTokens map;
  for (auto it = parsed->begin(); it != parsed->end(); ++it) {
    auto token = wire::read_string(it.value());
    if (!token) return std::unexpected(error::from(token.error()));
    map[it.key()] = std::move(*token);  // a repeated id: the later one wins
  }
  return map;
}

Result<StoredTokens> read_map(const keyring::Entry& e) {
  auto text = e.get_secret();
  if (!text) {
    log::error(kTarget, "failed to read keychain entry", {{"error", log::quoted(text.error().outermost())}});
    return std::unexpected(std::move(text.error()).wrap("Could not read keychain"));
  }
  // Having no entry is a normal start, told apart from a failed read: the first save begins with
  // an empty map, whereas a read error stops the command before anything is overwritten.
  if (!*text) {
    log::debug(kTarget, "no token map in keychain yet, starting empty");
    return StoredTokens{};
  }
  auto map = decode_map(**text);
  if (!map) {
    log_error_event("failed to decode token map", map.error().display());
    return std::unexpected(std::move(map.error()).wrap("Corrupted keychain entry"));
  }
  return std::move(*map);
}

Result<void> write_map(const keyring::Entry& e, const StoredTokens& map) {
  // The writer would replace a byte that is no UTF-8, which would store another token: refuse.
  Json j = Json::object();
  for (const auto& [id, token] : map) {
    if (!wire::is_utf8(id) || !wire::is_utf8(token)) {
      log_error_event("failed to encode token map", "a store id or token is not UTF-8");
      return std::unexpected(AppError("a store id or token is not UTF-8").wrap("Could not encode token map"));
    }
    j[id] = token;
  }
  // Reached only after every pair has passed the check, so one bad id or token leaves the stored
  // entry untouched.
  const std::string text = wire::write_json(j);
  if (auto w = e.set_secret(text); !w) {
    log_error_event("failed to write keychain entry", w.error().outermost());
    return std::unexpected(std::move(w.error()).wrap("Could not write keychain"));
  }
  return {};
}

}  // namespace velmorada::commands::secrets

namespace velmorada::commands::secrets {

Result<Json> save_token(const args::Args& args, app::App&) {
  auto read = args::read_all(args.text("storeId"), args.text("token"));
  if (!read) return std::unexpected(std::move(read.error()));
  auto [store_id, token] = std::move(*read);
  // Kept, it would fail every request it went with; the one who pasted it is told now.
  if (http::has_control_character(token))
    return fail("The access token holds a control character (such as a line break); it was not saved.");
  return secrets::with_token_map([&](const keyring::Entry& e, StoredTokens& map) -> Result<Json> {
    // Replaces a token already held for this id. Moving the captured token is possible because the
    // frame runs the step at most once.
    map[store_id] = std::move(token);
    if (auto w = secrets::write_map(e, map); !w) return std::unexpected(w.error());
    log::info(kTarget, "token saved to keychain",
              {{"store_id", log::quoted(store_id)}, {"count", std::to_string(map.size())}});
    return Json(nullptr);
  });
}

Result<Json> load_token(const args::Args& args, app::App&) {
  auto read = args::read_all(args.text("storeId"));
  if (!read) return std::unexpected(std::move(read.error()));
  auto [store_id] = std::move(*read);
  return secrets::with_token_map([&](const keyring::Entry&, StoredTokens& map) -> Result<Json> {
    auto it = map.find(store_id);
    // A missing id gives null and a warning, not an error, so the caller can tell it from an entry
    // that could not be read.
    if (it != map.end()) return Json(it->second);
    log::warn(kTarget, "no token in keychain for store", {{"store_id", log::quoted(store_id)}});
    return Json(nullptr);
  });
}

Result<Json> load_all_tokens(const args::Args&, app::App&) {
  return secrets::with_token_map([&](const keyring::Entry&, StoredTokens& map) -> Result<Json> {
    log::info(kTarget, "loaded all tokens from keychain", {{"count", std::to_string(map.size())}});
    Json all = Json::object();
    for (const auto& [id, token] : map) all[id] = token;
    return all;
  });
}

Result<Json> delete_token(const args::Args& args, app::App&) {
  auto read = args::read_all(args.text("storeId"));
  if (!read) return std::unexpected(std::move(read.error()));
  auto [store_id] = std::move(*read);
  return secrets::with_token_map([&](const keyring::Entry& e, StoredTokens& map) -> Result<Json> {
    // An unknown id ends here without a write, so deleting the same id twice succeeds both times.
    if (map.erase(store_id) == 0) return Json(nullptr);
    if (!map.empty()) {
      if (auto w = secrets::write_map(e, map); !w) return std::unexpected(w.error());
      log::info(kTarget, "token removed from map",
                {{"store_id", log::quoted(store_id)}, {"count", std::to_string(map.size())}});
      return Json(nullptr);
    }
    // An empty object is never stored: the last token takes the entry with it.
    auto d = e.delete_entry();
    if (!d) {
      log::error(kTarget, "failed to delete keychain entry", {{"error", log::quoted(d.error().outermost())}});
      return fail("Could not delete keychain entry: " + d.error().outermost());
    }
    log::info(kTarget, "last token removed, keychain entry deleted", {{"store_id", log::quoted(store_id)}});
    return Json(nullptr);
  });
}

}  // namespace velmorada::commands::secrets
