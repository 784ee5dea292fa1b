#pragma once
// Names and housekeeping of the per-operation translation cache files in the system temporary
// directory. The download writes them; the start-up sweep removes the stale ones.
#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>

namespace velmorada::commands::translations_bulk {

inline constexpr std::string_view kCachePrefix = "brisquel-trans-";
inline constexpr std::chrono::seconds kCacheMaxAge{86400};

// The operation id with every character other than an ASCII letter or digit replaced by "_".
std::string sanitize_op_id(std::string_view op_id);
// "brisquel-trans-" + sanitised id + ".jsonl".
std::string cache_file_name(std::string_view op_id);
std::filesystem::path cache_file_path(std::string_view op_id);
// The final name followed by ".partial.", the process id, "." and a process-wide counter.
std::filesystem::path partial_file_path(std::string_view op_id);

// Deletes every entry of `dir` whose name begins with the cache prefix and whose own modification
// time (links are not followed) lies strictly before `now` minus one day. Silent on every failure.
void sweep_stale_translation_temps(const std::filesystem::path& dir, std::filesystem::file_time_type now);
// The start-up form: the system temporary directory, now.
void sweep_stale_translation_temps();

}  // namespace velmorada::commands::translations_bulk
