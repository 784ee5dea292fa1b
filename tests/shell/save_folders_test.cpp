// Where the save dialog opens: the caller's own folder, the last folder of the kind, the download
// folder, home; remembered folders outlive the run and a damaged memory costs only the memory.
#include <gtest/gtest.h>

#include <fstream>

#include "shell/save_folders.hpp"
#include "support/temp_dir.hpp"

using namespace velmorada::shell;
namespace fs = std::filesystem;

TEST(SaveFolders, KindIsTheFiltersExtensionsElseTheProposedName) {
  struct Case {
    std::vector<std::vector<std::string>> filters;
    const char* proposed;
    const char* kind;
  };
  const Case cases[] = {
      {{{"csv"}}, "Bulk Operation #123.csv", "csv"},
      {{{"csv"}}, "notes.txt", "csv"},
      {{{"csv", "tsv"}, {"json"}}, "a.csv", "csv,tsv,json"},
      {{}, "translations-PRODUCT-fr.csv", "csv"},
      {{}, "README", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(save_kind(c.filters, c.proposed), c.kind) << c.proposed;
}

TEST(SaveFolders, StartFolderPrefersOwnThenLastThenDownloadsThenHome) {
  velmorada::testing::TempDir tmp;
  const fs::path home = tmp.path() / "home", downloads = home / "Downloads", last = home / "exports";
  for (const auto& d : {downloads, last}) fs::create_directories(d);
  const fs::path gone = home / "gone";

  SaveFolders folders(std::nullopt);
  const FallbackFolders both{downloads, home};
  // Nothing remembered: the download folder, else home, else nothing to set.
  EXPECT_EQ(folders.start_folder("csv", "export.csv", both), downloads);
  EXPECT_EQ(folders.start_folder("csv", "export.csv", {gone, home}), home);
  EXPECT_EQ(folders.start_folder("csv", "export.csv", {std::nullopt, home}), home);
  EXPECT_EQ(folders.start_folder("csv", "export.csv", {gone, gone}), std::nullopt);

  folders.remember("csv", last / "products.csv");
  EXPECT_EQ(folders.start_folder("csv", "export.csv", both), last);
  // Another kind keeps its own memory.
  EXPECT_EQ(folders.start_folder("json", "export.json", both), downloads);
  // A proposed path in an existing folder of its own wins; one in a missing folder does not.
  EXPECT_EQ(folders.start_folder("csv", downloads / "x.csv", both), downloads);
  EXPECT_EQ(folders.start_folder("csv", gone / "x.csv", both), last);
  // A remembered folder that is gone is skipped.
  fs::remove(last);
  EXPECT_EQ(folders.start_folder("csv", "export.csv", both), downloads);
}

TEST(SaveFolders, LastFoldersAreKeptInTheirFileAndADamagedFileIsReplaced) {
  velmorada::testing::TempDir tmp;
  const fs::path file = tmp.path() / "data" / "save-folders.json";
  const fs::path exports = tmp.path() / "exports", other = tmp.path() / "other";
  fs::create_directories(exports);
  fs::create_directories(other);
  const FallbackFolders none{std::nullopt, std::nullopt};
  {
    SaveFolders first(file);
    first.remember("csv", exports / "a.csv");
    first.remember("json", other / "b.json");
  }
  SaveFolders second(file);
  EXPECT_EQ(second.start_folder("csv", "x.csv", none), exports);
  EXPECT_EQ(second.start_folder("json", "x.json", none), other);

  for (const char* damaged : {"{\"csv\": ", "[1, 2]", "{\"csv\": 7}"}) {
    std::ofstream(file, std::ios::trunc) << damaged;
    SaveFolders after(file);
    EXPECT_EQ(after.start_folder("csv", "x.csv", none), std::nullopt) << damaged;
    after.remember("csv", exports / "c.csv");
    EXPECT_EQ(SaveFolders(file).start_folder("csv", "x.csv", none), exports) << damaged;
  }
}
