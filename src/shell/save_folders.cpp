/*
 * Picks the folder a save dialog opens in and remembers the last one used for each kind of file.
 * The constructor loads the map from the JSON file, start_folder reads it, and remember updates it
 * and rewrites the whole file. The kind is the map's key, so opening and remembering must use the
 * same one.
 */
#include "shell/save_folders.hpp"

#include <fstream>
#include <sstream>

#include "log/log.hpp"
#include "shell/settings_store.hpp"
#include "wire/json_read.hpp"
#include "wire/json_write.hpp"

namespace velmorada::shell {
namespace fs = std::filesystem;

namespace {

constexpr std::string_view kTarget = "velmorada_lib::shell::dialog";

bool is_folder(const fs::path& p) {
  // The error code overload makes a path that cannot be examined count as no folder instead of
  // throwing.
  std::error_code ec;
  return !p.empty() && p.is_absolute() && fs::is_directory(p, ec);
}

}  // namespace

std::string save_kind(const std::vector<std::vector<std::string>>& filter_extensions, std::string_view proposed) {
  std::string kind;
  // Filters {{"csv"}, {"tsv"}} and {{"csv", "tsv"}} both give "csv,tsv"; order counts, so
  // "tsv,csv" is another kind.
  for (const auto& extensions : filter_extensions)
    for (const auto& ext : extensions) kind += (kind.empty() ? "" : ",") + ext;
  if (!kind.empty()) return kind;
  // Without filters, "report.csv" gives ".csv" and then "csv"; "README" has no extension and gives
  // "".
  const std::string ext = fs::path(std::string(proposed)).extension().string();
  return ext.empty() ? std::string() : ext.substr(1);
}

SaveFolders::SaveFolders(std::optional<fs::path> file) : file_(std::move(file)) {
  if (!file_) return;
  std::ifstream in(*file_, std::ios::binary);
  if (!in) return;  // nothing remembered yet
  std::ostringstream text;
  text << in.rdbuf();
  auto parsed = wire::parse(text.str());
  // A damaged file is only a lost memory: it is replaced by the next save.
  if (!parsed || !parsed->is_object()) return;
  // An entry that is not a string is skipped and the others are kept.
  for (auto it = parsed->begin(); it != parsed->end(); ++it)
    if (it->is_string()) folders_[it.key()] = it->get<std::string>();
}

std::optional<fs::path> SaveFolders::start_folder(std::string_view kind, const fs::path& proposed,
                                                  const FallbackFolders& fallback) const {
  if (proposed.is_absolute() && is_folder(proposed.parent_path())) return proposed.parent_path();
  // A remembered folder that is gone stays in the map, so it is used again if it comes back.
  if (auto it = folders_.find(kind); it != folders_.end() && is_folder(it->second)) return it->second;
  if (fallback.downloads && is_folder(*fallback.downloads)) return fallback.downloads;
  if (fallback.home && is_folder(*fallback.home)) return fallback.home;
  return std::nullopt;
}

void SaveFolders::remember(std::string_view kind, const fs::path& chosen) {
  const fs::path folder = chosen.parent_path();
  // A bare name such as "a.csv" has an empty parent, so nothing is remembered for it.
  if (!folder.is_absolute()) return;
  folders_[std::string(kind)] = folder;
  if (!file_) return;
  Json out = Json::object();
  for (const auto& [k, f] : folders_) out[k] = f.string();
  if (auto saved = write_file_atomically(*file_, wire::write_json_pretty(out) + "\n"); !saved)
    log::warn(kTarget, "could not keep the last save folder", {{"error", log::quoted(saved.error().display())}});
}

}  // namespace velmorada::shell
