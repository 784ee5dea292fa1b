#pragma once
// The hidden part files that a Replacement writes beside a destination (".<name>.<pid>-<n>.part"),
// and the removal of those that a process killed mid-write left behind: before each write into a
// folder, and at start-up in the folders written into before (noted in a small file of the
// application's own, as the folders are the user's choice).
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace velmorada::csv {

// ".<dest_name>.<pid>-<n>.part".
std::string part_file_name(std::string_view dest_name, long pid, std::uint64_t n);
// The process id a part file name carries; none when `name` is not a part file name.
std::optional<long> part_file_pid(std::string_view name);

// Removes the part files in `dir` that are ours (regular files of this user) and whose process is
// gone. A live process's part file (this process's included) and every other entry stay.
// Answers whether a part file of a live process is still there.
bool remove_stale_parts(const std::filesystem::path& dir);

// The file in which the folders written into are noted; none (the default): nothing is noted.
void note_folders_in(std::optional<std::filesystem::path> notes);
// Notes `dir` (an absolute path) for the next start-up.
void note_folder(const std::filesystem::path& dir);
// At start-up: removes the stale part files of every noted folder, and forgets the folders that
// hold none of a live process any more.
void sweep_noted_folders();

}  // namespace velmorada::csv
