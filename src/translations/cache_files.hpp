#pragma once
// Names, safe handling and housekeeping of the per-operation translation cache files in the
// system temporary directory. The download writes them; the CSV writer reads and deletes them;
// the start-up sweep removes the stale ones.
//
// The temporary directory is usually shared with other users, so every file operation here is
// careful: a partial file is always created new (never an existing file or a link planted under
// its name), readable by its owner only; a cache file is only trusted when it is a regular file
// owned by this user; and no read or delete ever follows a symbolic link.
#include <chrono>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "error/error.hpp"

namespace velmorada::translations {

inline constexpr std::string_view kCachePrefix = "brisquel-trans-";
inline constexpr std::chrono::seconds kCacheMaxAge{86400};

// The system temporary directory: $TMPDIR when set and not empty, else "/tmp". Nothing is checked,
// so a directory that does not exist shows up as the failure of the first file made in it.
std::filesystem::path temp_dir();

// The operation id with every character other than an ASCII letter or digit replaced by "_".
std::string sanitize_op_id(std::string_view op_id);
// "brisquel-trans-" + sanitised id + ".jsonl".
std::string cache_file_name(std::string_view op_id);
// The cache file of an operation in temp_dir(); creates nothing.
std::filesystem::path cache_file_path(std::string_view op_id);
inline std::filesystem::path temp_path_for(std::string_view op_id) { return cache_file_path(op_id); }
// `path` followed by ".partial.", the process id, "." and the next value of a process-wide counter.
std::filesystem::path unique_partial_path(const std::filesystem::path& path);
// The partial path of an operation's cache file.
std::filesystem::path partial_file_path(std::string_view op_id);

// A cache file worth reusing or reading: a regular file (the name itself, not a link's target),
// owned by this user, not empty.
bool usable_cache_file(const std::filesystem::path& path);
// Creates `path` new for writing, mode 0600, refusing an existing entry and links. A file
// descriptor, or the system's text for the failure.
Result<int> create_partial_file(const std::filesystem::path& path);
// Opens a cache file for reading without following a link; refuses anything that is not a regular
// file owned by this user. A file descriptor, or the failure's text.
Result<int> open_cache_file(const std::filesystem::path& path);
// Removes the name itself (a link is removed, never its target). Failures are ignored.
void remove_cache_file(const std::filesystem::path& path);

// Deletes every entry of `dir` whose name begins with the cache prefix and whose own modification
// time (links are not followed) lies strictly before `now` minus one day. Silent on every failure.
void sweep_stale_translation_temps(const std::filesystem::path& dir, std::filesystem::file_time_type now);
// The start-up form: the system temporary directory, now.
void sweep_stale_translation_temps();

}  // namespace velmorada::translations
