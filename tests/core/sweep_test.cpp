// The start-up sweep of stale translation cache files and the cache file names it shares.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <fstream>

#include "support/temp_dir.hpp"
#include "translations/cache_files.hpp"

namespace tb = velmorada::translations;
namespace fs = std::filesystem;

namespace {

// Sets the entry's own modification time (a link's, not its target's) to `when`.
void set_mtime(const fs::path& p, std::chrono::system_clock::time_point when) {
  auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(when.time_since_epoch()).count();
  timespec ts[2];
  // Element 0 is the access time and element 1 the modification time; both get the same value. A
  // time of 1500000000 ns splits into 1 second and 500000000 ns.
  ts[0].tv_sec = ts[1].tv_sec = ns / 1000000000;
  ts[0].tv_nsec = ts[1].tv_nsec = ns % 1000000000;
  ASSERT_EQ(utimensat(AT_FDCWD, p.c_str(), ts, AT_SYMLINK_NOFOLLOW), 0) << p;
}

// The temporary stream closes at the end of the statement, so the write is over before set_mtime
// stamps the file.
void touch(const fs::path& p) { std::ofstream(p) << "x"; }

}  // namespace

TEST(TranslationCacheNames, SanitiseEveryCharacterButAsciiLettersAndDigits) {
  // Each character is replaced on its own and runs are not merged, so "://" becomes three
  // underscores.
  EXPECT_EQ(tb::sanitize_op_id("gid://shopify/BulkOperation/123"), "gid___shopify_BulkOperation_123");
  EXPECT_EQ(tb::sanitize_op_id("é-1"), "__1");  // one "_" per character, not per byte
  EXPECT_EQ(tb::cache_file_name("a/b"), "brisquel-trans-a_b.jsonl");
  // Distinct ids may share a file name; that is accepted.
  EXPECT_EQ(tb::cache_file_name("a.b"), tb::cache_file_name("a/b"));
  // Two calls for the same id must give different paths, so that two downloads of it never write
  // to one partial file.
  auto p1 = tb::partial_file_path("x").filename().string();
  auto p2 = tb::partial_file_path("x").filename().string();
  EXPECT_TRUE(p1.starts_with("brisquel-trans-x.jsonl.partial."));
  EXPECT_NE(p1, p2);
}

TEST(TranslationCacheSweep, RemovesOnlyMatchingEntriesOlderThanADay) {
  velmorada::testing::TempDir dir;
  const auto now_sys = std::chrono::system_clock::now();
  // The sweep compares file clock times. Converting one system clock reading, instead of reading
  // both clocks, keeps now and the cut-off exactly 86400 seconds apart; otherwise the cases one
  // nanosecond apart could tip either way.
  const auto now = fs::file_time_type::clock::from_sys(now_sys);
  const auto cutoff = now_sys - std::chrono::seconds(86400);

  const fs::path at_cutoff = dir.path() / "brisquel-trans-at-cutoff.jsonl";
  const fs::path older = dir.path() / "brisquel-trans-older.jsonl";
  const fs::path partial = dir.path() / "brisquel-trans-x.jsonl.partial.1.0";
  const fs::path fresh = dir.path() / "brisquel-trans-fresh.jsonl";
  const fs::path other = dir.path() / "other-old.jsonl";
  const fs::path subdir = dir.path() / "brisquel-trans-dir";
  const fs::path target = dir.path() / "target-old.txt";
  const fs::path link = dir.path() / "brisquel-trans-link";

  // All entries are made first and stamped afterwards, because making or writing one sets its time
  // to the present. The fresh file is never stamped and keeps that recent time.
  for (const auto& p : {at_cutoff, older, partial, fresh, other, target}) touch(p);
  fs::create_directory(subdir);
  fs::create_symlink(target, link);

  set_mtime(at_cutoff, cutoff);
  set_mtime(older, cutoff - std::chrono::nanoseconds(1));
  set_mtime(partial, cutoff - std::chrono::hours(5));
  // This file is old enough to go, so only its name keeps it.
  set_mtime(other, cutoff - std::chrono::hours(5));
  // Here both the name and the age match, so only being a directory saves it.
  set_mtime(subdir, cutoff - std::chrono::hours(5));
  // The target is as old as the link, so age alone would not protect it if the sweep looked
  // through the link.
  set_mtime(target, cutoff - std::chrono::hours(5));
  set_mtime(link, cutoff - std::chrono::hours(5));

  tb::sweep_stale_translation_temps(dir.path(), now);

  EXPECT_TRUE(fs::exists(at_cutoff)) << "exactly at the cut-off is not older";
  EXPECT_FALSE(fs::exists(older)) << "one nanosecond older goes";
  EXPECT_FALSE(fs::exists(partial));
  EXPECT_TRUE(fs::exists(fresh));
  EXPECT_TRUE(fs::exists(other));
  EXPECT_TRUE(fs::is_directory(subdir));
  // symlink_status looks at the link itself. A plain exists(link) follows it, and would also be
  // false for a link left dangling after its target was deleted.
  EXPECT_FALSE(fs::exists(fs::symlink_status(link))) << "the link itself is removed";
  EXPECT_TRUE(fs::exists(target)) << "never its target";
}

TEST(TranslationCacheSweep, MissingDirectoryIsSilent) {
  velmorada::testing::TempDir dir;
  const fs::path missing = dir.path() / "never-made";
  // Throwing would fail the test too, since nothing here catches an exception.
  tb::sweep_stale_translation_temps(missing, fs::file_time_type::clock::now());
  // Nothing is made in its place, and nothing beside it is touched.
  EXPECT_FALSE(fs::exists(missing));
  EXPECT_TRUE(fs::is_empty(dir.path()));
}
