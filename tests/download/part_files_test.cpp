// The part files a killed download leaves beside its destination: the next download into that
// folder, and the start-up sweep of the folders written into, remove ours whose process is gone,
// and nothing else.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <set>

#include "csv/part_files.hpp"
#include "download/download_harness.hpp"

using namespace velmorada;
using namespace velmorada::testing;
namespace fs = std::filesystem;

namespace {

// The id of a process that has ended (and been reaped).
long ended_pid() {
  pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  int status = 0;
  ::waitpid(child, &status, 0);
  return child;
}

std::set<std::string> names_in(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

void plant(const fs::path& p) { std::ofstream(p) << "half a CSV"; }

// A folder with the part files of processes that ended and of live ones, and entries that only
// look like part files. Answers the names that must stay.
std::set<std::string> plant_parts(const fs::path& dir, long gone) {
  const std::string me = std::to_string(::getpid()), dead = std::to_string(gone);
  for (const std::string& name : {".export.csv." + dead + "-0.part", ".export.csv." + dead + "-17.part",
                                  ".other.csv." + dead + "-0.part", ".a.b c.csv." + dead + "-3.part"})
    plant(dir / name);
  const std::set<std::string> kept = {
      ".export.csv." + me + "-99.part",  // this process's, still being written
      ".export.csv.1-0.part",            // a live process's
      "export.csv." + dead + "-0.part",  // not hidden
      ".export.csv." + dead + "-0.partial",
      ".export.csv." + dead + "-x.part",
      ".export.csv." + dead + ".part",
      ".export.csv.-" + dead + "-0.part",
      ".." + dead + "-0.part",  // no file name before the numbers
      ".export.csv.99999999999999999999-0.part",
      "notes.txt",
  };
  for (const auto& name : kept) plant(dir / name);
  // Entries that are not plain files of ours stay whatever their name.
  fs::create_directory(dir / (".dir.csv." + dead + "-0.part"));
  plant(dir / "target.csv");
  fs::create_symlink(dir / "target.csv", dir / (".link.csv." + dead + "-0.part"));
  std::set<std::string> all = kept;
  all.insert({".dir.csv." + dead + "-0.part", "target.csv", ".link.csv." + dead + "-0.part"});
  return all;
}

}  // namespace

TEST(PartFiles, NamesAreReadBack) {
  EXPECT_EQ(csv::part_file_pid(csv::part_file_name("export.csv", 4242, 7)), 4242);
  EXPECT_EQ(csv::part_file_pid(csv::part_file_name(".hidden.csv", 1, 0)), 1);
  EXPECT_EQ(csv::part_file_pid(".export.csv.0-0.part"), std::nullopt);
  EXPECT_EQ(csv::part_file_pid(".export.csv.12-.part"), std::nullopt);
}

TEST(PartFiles, TheNextDownloadIntoTheFolderRemovesOnlyStaleOnesOfOurs) {
  DownloadRun d;
  d.job({"handle"}, false, false);
  std::set<std::string> want = plant_parts(d.dir.path(), ended_pid());
  auto r = d.run(d.serve(R"({"id":"gid://shopify/Product/1","handle":"a"})"));
  ASSERT_TRUE(r.ok) << r.json;
  want.insert({"data", "export.csv"});
  EXPECT_EQ(names_in(d.dir.path()), want);
}

TEST(PartFiles, StartUpSweepsTheFoldersWrittenInto) {
  TempDir notes_dir, clean, busy;
  const fs::path notes = notes_dir.path() / "part-folders";
  csv::note_folders_in(notes);
  // Downloads note their folders.
  for (const fs::path* dir : {&clean.path(), &busy.path()}) {
    DownloadRun d;
    d.job({"handle"}, false, false);
    ASSERT_TRUE(d.run(d.serve(R"({"id":"gid://shopify/Product/1","handle":"a"})"), (*dir / "out.csv").string()).ok);
  }
  const long gone = ended_pid();
  plant(clean.path() / (".out.csv." + std::to_string(gone) + "-0.part"));
  plant(clean.path() / (".other.csv." + std::to_string(gone) + "-1.part"));
  plant(clean.path() / "notes.txt");
  plant(busy.path() / (".out.csv." + std::to_string(gone) + "-0.part"));
  plant(busy.path() / ".out.csv.1-0.part");  // a live process's: the folder stays noted for it

  csv::sweep_noted_folders();
  EXPECT_EQ(names_in(clean.path()), (std::set<std::string>{"notes.txt", "out.csv"}));
  EXPECT_EQ(names_in(busy.path()), (std::set<std::string>{".out.csv.1-0.part", "out.csv"}));

  // The clean folder is forgotten, the other one is looked at again next time.
  plant(clean.path() / (".out.csv." + std::to_string(gone) + "-5.part"));
  plant(busy.path() / (".out.csv." + std::to_string(gone) + "-6.part"));
  csv::sweep_noted_folders();
  EXPECT_TRUE(fs::exists(clean.path() / (".out.csv." + std::to_string(gone) + "-5.part")));
  EXPECT_FALSE(fs::exists(busy.path() / (".out.csv." + std::to_string(gone) + "-6.part")));
  csv::note_folders_in(std::nullopt);
}
