// The settings store files: paths kept inside the data directory, unknown keys kept, files that
// are not a JSON object refused and left alone, and saves that survive a kill.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "shell/settings_store.hpp"
#include "support/temp_dir.hpp"

using namespace velmorada;
using namespace velmorada::shell;
namespace fs = std::filesystem;

namespace {

// Returns the bytes unchanged; a file that cannot be opened reads as empty text.
std::string read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream buf;
  buf << in.rdbuf();
  return buf.str();
}

// The stream is a temporary, closed at the end of its statement, so the text is on file before a
// store loads it.
void write(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

// The directory is passed as a function returning a Result, so looking it up can fail;
// NoDataDirectory uses that.
SettingsStores stores_in(const fs::path& dir) {
  return SettingsStores([dir]() -> Result<fs::path> { return dir; });
}

}  // namespace

// The rule works on the path's text, and /data/app need not exist. "." parts are dropped. Any ".."
// is refused, even in a/../b.json, which would end up inside, and so is an absolute path that
// points into the directory. A path must also end in a file name.
TEST(SettingsStore, PathsStayInsideTheDataDirectory) {
  const fs::path data = "/data/app";
  struct Case {
    const char* path;
    const char* file;  // null: refused
  };
  const Case cases[] = {
      {"stores.json", "/data/app/stores.json"},
      {"./stores.json", "/data/app/stores.json"},
      {"sub/dir/s.json", "/data/app/sub/dir/s.json"},
      {"a/./b.json", "/data/app/a/b.json"},
      {"../stores.json", nullptr},
      {"a/../../stores.json", nullptr},
      {"a/../b.json", nullptr},
      {"..", nullptr},
      {"/etc/passwd", nullptr},
      {"/data/app/stores.json", nullptr},
      {"", nullptr},
      {".", nullptr},
      {"sub/", nullptr},
  };
  for (const auto& c : cases) {
    auto r = store_file(data, c.path);
    if (c.file) {
      ASSERT_TRUE(r) << c.path << ": " << r.error().display();
      EXPECT_EQ(*r, c.file) << c.path;
    } else {
      EXPECT_FALSE(r) << c.path;
    }
  }
  // The explicit length keeps the zero byte in the path; as a plain literal it would end after
  // "a".
  EXPECT_FALSE(store_file(data, std::string_view("a\0b", 3)));
  EXPECT_EQ(store_file(data, "../x.json").error().display(),
            "settings path ../x.json leaves the application data directory");
  EXPECT_EQ(store_file(data, "/x.json").error().display(),
            "settings path /x.json must be relative to the application data directory");
}

TEST(SettingsStore, MissingFileIsAnEmptyStoreAndSaveCreatesIt) {
  velmorada::testing::TempDir tmp;
  const fs::path data = tmp.path() / "not-yet" / "com.velmorada.velmorada";
  auto stores = stores_in(data);
  auto rid = stores.load("stores.json");
  ASSERT_TRUE(rid) << rid.error().display();
  EXPECT_EQ(stores.get(*rid, "stores").value(), Json());
  // Loading alone creates nothing; the folders and the file appear with the save.
  EXPECT_FALSE(fs::exists(data / "stores.json"));
  ASSERT_TRUE(stores.set(*rid, "theme", "dark"));
  ASSERT_TRUE(stores.save(*rid));
  EXPECT_EQ(Json::parse(read(data / "stores.json")), Json::parse(R"({"theme":"dark"})"));
  // The saved file must be alone in its folder, so a save may leave no helper file behind.
  for (const auto& e : fs::directory_iterator(data)) EXPECT_EQ(e.path().filename(), "stores.json");
}

TEST(SettingsStore, UnknownKeysKeptInTheirPlace) {
  velmorada::testing::TempDir tmp;
  write(tmp.path() / "stores.json",
        R"({"unknown":{"deep":[1,{"x":null}]},"theme":"dark","stores":[],"later":"kept","theme":"light"})");
  auto stores = stores_in(tmp.path());
  auto rid = stores.load("stores.json");
  ASSERT_TRUE(rid);
  // A key given twice reads as its last value.
  EXPECT_EQ(stores.get(*rid, "theme").value(), "light");
  ASSERT_TRUE(stores.set(*rid, "theme", "dark"));
  ASSERT_TRUE(stores.set(*rid, "currentStoreId", "a.myshopify.com"));
  EXPECT_EQ(stores.remove(*rid, "stores").value(), true);
  EXPECT_EQ(stores.remove(*rid, "stores").value(), false);
  ASSERT_TRUE(stores.save(*rid));
  Json saved = Json::parse(read(tmp.path() / "stores.json"));
  // Compared as text because the order of keys matters. "theme" keeps the place of its first
  // appearance, the removed "stores" leaves no gap, and the new key goes to the end.
  EXPECT_EQ(saved.dump(),
            R"({"unknown":{"deep":[1,{"x":null}]},"theme":"dark","later":"kept","currentStoreId":"a.myshopify.com"})");
}

TEST(SettingsStore, SamePathSameStore) {
  velmorada::testing::TempDir tmp;
  auto stores = stores_in(tmp.path());
  auto a = stores.load("stores.json");
  // Both spellings lead to the same file, so they share one id and one set of values, as the write
  // through one and the read through the other show.
  auto b = stores.load("./stores.json");
  auto c = stores.load("other.json");
  ASSERT_TRUE(a && b && c);
  EXPECT_EQ(*a, *b);
  EXPECT_NE(*a, *c);
  ASSERT_TRUE(stores.set(*a, "k", 1));
  EXPECT_EQ(stores.get(*b, "k").value(), 1);
  // Ids that were not handed out, zero among them, give an error for reading, writing and saving
  // alike.
  EXPECT_FALSE(stores.get(*c + 100, "k"));
  EXPECT_FALSE(stores.set(0, "k", 1));
  EXPECT_FALSE(stores.save(12345));
}

TEST(SettingsStore, FilesThatAreNotAnObjectAreRefusedAndNeverOverwritten) {
  struct Case {
    const char* name;
    const char* text;
  };
  // The whole file must be one object: "trailing" starts with a valid one and is still refused for
  // the text after it.
  const Case cases[] = {
      {"truncated", R"({"stores":[{"id":"a.myshopify.com","name":"A")"},
      {"empty", ""},
      {"garbage", "\x01\x02not json"},
      {"array", "[1,2,3]"},
      {"string", "\"stores\""},
      {"null", "null"},
      {"trailing", R"({"a":1} {"b":2})"},
  };
  for (const auto& c : cases) {
    velmorada::testing::TempDir tmp;
    const fs::path file = tmp.path() / "stores.json";
    write(file, c.text);
    {
      // The stores live in a block of their own, so their destructor has also run before the file
      // is compared.
      auto stores = stores_in(tmp.path());
      auto rid = stores.load("stores.json");
      ASSERT_FALSE(rid) << c.name;
      EXPECT_NE(rid.error().display().find(file.string()), std::string::npos) << rid.error().display();
      // A refused file must not count as an open store, or this would replace the user's data with
      // an empty object.
      stores.save_all();
    }
    EXPECT_EQ(read(file), c.text) << c.name;
  }
}

TEST(SettingsStore, EveryOpenStoreSavedAtExit) {
  velmorada::testing::TempDir tmp;
  write(tmp.path() / "a.json", R"({"keep":1})");
  auto stores = stores_in(tmp.path());
  auto a = stores.load("a.json");
  // Neither the folder nor the file exists yet; save_all() has to create both.
  auto b = stores.load("nested/b.json");
  ASSERT_TRUE(a && b);
  ASSERT_TRUE(stores.set(*a, "x", true));
  ASSERT_TRUE(stores.set(*b, "y", false));
  stores.save_all();
  EXPECT_EQ(Json::parse(read(tmp.path() / "a.json")), Json::parse(R"({"keep":1,"x":true})"));
  EXPECT_EQ(Json::parse(read(tmp.path() / "nested" / "b.json")), Json::parse(R"({"y":false})"));
}

// The lookup's own error is passed on by load() unchanged.
TEST(SettingsStore, NoDataDirectory) {
  SettingsStores stores([]() -> Result<fs::path> { return fail("no home directory"); });
  auto r = stores.load("stores.json");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().display(), "no home directory");
}

// A child process saves in an endless loop and is killed without warning. The file carries over
// from round to round, so each child starts from what the last one left.
TEST(SettingsStore, SurvivesAKillDuringSave) {
  velmorada::testing::TempDir tmp;
  const fs::path file = tmp.path() / "stores.json";
  write(file, R"({"keepMe":1})");
  // Each save fills the payload with a single letter, so a mix of two saves would show as a wrong
  // length or a second letter.
  const std::size_t payload = 400000;
  for (int round = 0; round < 20; ++round) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      auto stores = stores_in(tmp.path());
      auto rid = stores.load("stores.json");
      // Leaves the child at once, without running the exit handlers it inherited from the test
      // program.
      if (!rid) _exit(3);
      for (int i = 0;; ++i) {
        (void)stores.set(*rid, "payload", std::string(payload, static_cast<char>('a' + i % 26)));
        (void)stores.save(*rid);
      }
    }
    // Kill at a different moment of the save loop each round.
    usleep(3000 + round * 1700);
    kill(child, SIGKILL);
    // Waits until the child is gone, so nothing can write while the file is read.
    waitpid(child, nullptr, 0);

    // The file is whole: the first version or one of the saves, never a torn mix.
    Json saved = Json::parse(read(file), nullptr, false);
    // Parsing is told not to throw, so broken text gives a discarded value, which is not an
    // object.
    ASSERT_TRUE(saved.is_object()) << "round " << round;
    EXPECT_EQ(saved.value("keepMe", 0), 1);
    // The payload is absent if the child was killed before its first save finished.
    if (saved.contains("payload")) {
      const std::string p = saved["payload"].get<std::string>();
      ASSERT_EQ(p.size(), payload);
      EXPECT_EQ(p.find_first_not_of(p[0]), std::string::npos);
    }
  }
}
