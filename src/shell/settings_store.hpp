#pragma once
// The key-value settings store behind "plugin:store|…": JSON object files in the per-application
// data directory, each opened once and then addressed by a resource id. Keys the program does not
// know are kept as they are; a save writes a temporary file and renames it into place, so a crash
// leaves either the old or the new file; a file that is not a JSON object is reported and never
// overwritten. Used from the event-loop thread only.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "error/error.hpp"
#include "wire/json_read.hpp"

namespace velmorada::shell {

// The file a store path names: relative to `data_dir`, never leaving it.
Result<std::filesystem::path> store_file(const std::filesystem::path& data_dir, std::string_view path);

// Writes `text` to `file` through a temporary file in the same directory and a rename.
Result<void> write_file_atomically(const std::filesystem::path& file, std::string_view text);

class SettingsStores {
 public:
  using DataDir = std::function<Result<std::filesystem::path>()>;
  explicit SettingsStores(DataDir data_dir);

  // Opens the store at `path` (a missing file is an empty store); the same file gives the same id.
  Result<std::uint32_t> load(std::string_view path);
  Result<Json> get(std::uint32_t rid, std::string_view key) const;  // null when absent
  Result<void> set(std::uint32_t rid, std::string_view key, Json value);
  Result<bool> remove(std::uint32_t rid, std::string_view key);  // whether it was there
  Result<void> save(std::uint32_t rid);
  // Saves every open store (at exit); failures are logged.
  void save_all();

 private:
  struct Store {
    std::filesystem::path file;
    Json data;  // always an object, in file order with new keys after
  };
  Result<Store*> find(std::uint32_t rid);
  Result<const Store*> find(std::uint32_t rid) const;

  DataDir data_dir_;
  std::map<std::uint32_t, Store> stores_;
  std::map<std::filesystem::path, std::uint32_t> by_file_;
  std::uint32_t next_rid_ = 1;
};

}  // namespace velmorada::shell
