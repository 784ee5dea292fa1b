#pragma once
// Where a save dialog opens: the folder the user last saved that kind of file in, else the user's
// download folder, else the home folder. The last folders are kept in a small JSON file of the
// data directory ({"csv": "/home/me/exports"}), so they outlive the window. Event-loop thread only.
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmorada::shell {

// The kind of file a save dialog is for: the extensions of its filters ("csv"; "csv,tsv" for a
// filter of two), else the proposed name's extension, else "" (a kind of its own).
std::string save_kind(const std::vector<std::vector<std::string>>& filter_extensions, std::string_view proposed);

struct FallbackFolders {
  std::optional<std::filesystem::path> downloads;  // XDG_DOWNLOAD_DIR, when the user has one
  std::optional<std::filesystem::path> home;
};

class SaveFolders {
 public:
  // `file` keeps the folders between runs; without one they last for this run only.
  explicit SaveFolders(std::optional<std::filesystem::path> file);

  // The folder to open for `kind`. A proposed path naming an existing folder of its own wins; a
  // remembered folder that is gone is skipped. None when no candidate is a folder.
  std::optional<std::filesystem::path> start_folder(std::string_view kind, const std::filesystem::path& proposed,
                                                    const FallbackFolders& fallback) const;

  // Notes the folder of a chosen file as the last one of `kind`, and keeps it in the file. A
  // file that cannot be written only loses the memory; the save itself goes on.
  void remember(std::string_view kind, const std::filesystem::path& chosen);

 private:
  std::optional<std::filesystem::path> file_;
  std::map<std::string, std::filesystem::path, std::less<>> folders_;
};

}  // namespace velmorada::shell
