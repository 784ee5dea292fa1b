/*
 * Keeps settings files as JSON objects in memory, each known to callers by a numeric id. load
 * resolves a path inside the data directory, reads the file and hands out the id that get, set,
 * remove and save then need. set and remove change only the memory; the disk is touched when save
 * or save_all writes the whole object through write_file_atomically. Two maps work together: one
 * leads from id to store, the other from file to id, so that a file is opened once.
 */
#include "shell/settings_store.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include <fmt/format.h>

#include "log/log.hpp"
#include "wire/json_write.hpp"

namespace velmorada::shell {
namespace fs = std::filesystem;

namespace {

constexpr std::string_view kTarget = "velmorada_lib::shell::store";

std::string errno_text(int err) { return std::strerror(err); }

// Writes everything or fails; short writes and EINTR are retried.
bool write_all(int fd, std::string_view text) {
  while (!text.empty()) {
    ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // If write takes 4 of 10 bytes, the next round sends the remaining 6.
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// The parsed object with a repeated key reduced to its last value, as a reader of the file expects.
Json without_repeats(const Json& parsed) {
  // Assigning by key lets a later entry overwrite an earlier one: {"a": 1, "a": 2} becomes {"a":
  // 2}.
  Json out = Json::object();
  for (auto it = parsed.begin(); it != parsed.end(); ++it) out[it.key()] = *it;
  return out;
}

// A file that does not exist yet counts as an empty store, so the first load of a new path
// succeeds. One that cannot be opened, is not valid JSON or holds something other than an object
// is an error; treating it as empty would let the next save replace its content.
Result<Json> read_store_file(const fs::path& file) {
  std::error_code ec;
  // exists gives false both for a missing file and for a failed check; only `ec` tells them apart.
  if (!fs::exists(file, ec)) {
    if (ec) return fail(fmt::format("could not read settings file {}: {}", file.string(), ec.message()));
    return Json::object();
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) return fail(fmt::format("could not read settings file {}: {}", file.string(), errno_text(errno)));
  std::ostringstream buf;
  buf << in.rdbuf();
  auto parsed = wire::parse(buf.str());
  if (!parsed)
    return std::unexpected(
        error::from(parsed.error()).wrap(fmt::format("settings file {} is not valid JSON", file.string())));
  if (!parsed->is_object()) return fail(fmt::format("settings file {} does not hold a JSON object", file.string()));
  return without_repeats(*parsed);
}

}  // namespace

// With /data as the directory, "ui/./a.json" gives /data/ui/a.json, while "/a.json", "../a.json"
// and "ui/" are refused. Normalizing gives different spellings of a path one result, which load
// needs to recognise a file that is already open.
Result<fs::path> store_file(const fs::path& data_dir, std::string_view path) {
  if (path.empty()) return fail("settings path is empty");
  if (path.find('\0') != std::string_view::npos) return fail("settings path contains a NUL character");
  fs::path p{std::string(path)};
  if (p.is_absolute())
    return fail(fmt::format("settings path {} must be relative to the application data directory", path));
  for (const auto& part : p)
    if (part == "..") return fail(fmt::format("settings path {} leaves the application data directory", path));
  // has_filename is false for "ui/", but true for "." and "ui/.", which need the second test.
  if (!p.has_filename() || p.filename() == ".") return fail(fmt::format("settings path {} does not name a file", path));
  return (data_dir / p).lexically_normal();
}

// Writes a temporary file, flushes it and renames it over the target, so a reader finds either the
// old text or the new one, not a half-written file.
Result<void> write_file_atomically(const fs::path& file, std::string_view text) {
  static std::atomic<unsigned> counter{0};
  const fs::path dir = file.parent_path();
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) return fail(fmt::format("could not create {}: {}", dir.string(), ec.message()));

  // The temporary file sits in the target's own directory, since rename cannot cross file systems.
  // The process id and the counter keep names apart between processes and calls: settings.json may
  // become .settings.json.tmp-4242-0.
  const fs::path tmp = dir / fmt::format(".{}.tmp-{}-{}", file.filename().string(), ::getpid(), counter++);
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return fail(fmt::format("could not write {}: {}", tmp.string(), errno_text(errno)));
  // The flush comes before the rename; otherwise a crash could leave the new name on text that
  // never reached the disk.
  bool ok = write_all(fd, text) && ::fsync(fd) == 0;
  // Taken before close, which may overwrite the errno of a failed write or fsync.
  int err = errno;
  // close stands first in the condition so that it runs even after a failed write.
  ok = (::close(fd) == 0) && ok;
  if (ok && ::rename(tmp.c_str(), file.c_str()) != 0) {
    ok = false;
    err = errno;
  }
  if (!ok) {
    ::unlink(tmp.c_str());
    return fail(fmt::format("could not save {}: {}", file.string(), errno_text(err)));
  }
  // Make the rename itself durable; a failure here leaves a complete file either way.
  if (int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return {};
}

SettingsStores::SettingsStores(DataDir data_dir) : data_dir_(std::move(data_dir)) {}

Result<std::uint32_t> SettingsStores::load(std::string_view path) {
  auto dir = data_dir_();
  if (!dir) return std::unexpected(dir.error());
  auto file = store_file(*dir, path);
  if (!file) return std::unexpected(file.error());
  // A second load of an open file returns the same id and does not read the disk again, so unsaved
  // changes stay visible. Two stores for one file would overwrite each other's saves.
  if (auto it = by_file_.find(*file); it != by_file_.end()) return it->second;
  auto data = read_store_file(*file);
  if (!data) {
    log::warn(kTarget, "settings file refused", {{"error", log::quoted(data.error().display())}});
    return std::unexpected(data.error());
  }
  // An id is assigned only after the file was read, so a refused load leaves no entry in either
  // map.
  const std::uint32_t rid = next_rid_++;
  stores_.emplace(rid, Store{*file, std::move(*data)});
  by_file_.emplace(*file, rid);
  return rid;
}

// The pointer leads into stores_, so a change made through it reaches the stored data.
Result<SettingsStores::Store*> SettingsStores::find(std::uint32_t rid) {
  auto it = stores_.find(rid);
  if (it == stores_.end()) return fail(fmt::format("no open settings store with id {}", rid));
  return &it->second;
}

Result<const SettingsStores::Store*> SettingsStores::find(std::uint32_t rid) const {
  auto it = stores_.find(rid);
  if (it == stores_.end()) return fail(fmt::format("no open settings store with id {}", rid));
  return &it->second;
}

Result<Json> SettingsStores::get(std::uint32_t rid, std::string_view key) const {
  auto store = find(rid);
  if (!store) return std::unexpected(store.error());
  auto it = (*store)->data.find(key);
  // A missing key gives null, which the caller cannot tell from a stored null.
  return it == (*store)->data.end() ? Json() : *it;
}

Result<void> SettingsStores::set(std::uint32_t rid, std::string_view key, Json value) {
  auto store = find(rid);
  if (!store) return std::unexpected(store.error());
  (*store)->data[std::string(key)] = std::move(value);
  return {};
}

Result<bool> SettingsStores::remove(std::uint32_t rid, std::string_view key) {
  auto store = find(rid);
  if (!store) return std::unexpected(store.error());
  // erase returns the number of keys removed, so the result is false when the key was absent.
  return (*store)->data.erase(std::string(key)) > 0;
}

Result<void> SettingsStores::save(std::uint32_t rid) {
  auto store = find(rid);
  if (!store) return std::unexpected(store.error());
  const std::string text = wire::write_json_pretty((*store)->data) + "\n";
  return write_file_atomically((*store)->file, text);
}

void SettingsStores::save_all() {
  for (const auto& [rid, store] : stores_) {
    // A failed save is logged and the loop goes on, so one unwritable file does not keep the
    // others from being saved.
    if (auto r = save(rid); !r)
      log::warn(kTarget, "settings file not saved at exit", {{"error", log::quoted(r.error().display())}});
  }
}

}  // namespace velmorada::shell
