// The JSON reader alone on the lines of a generated product result file (the download's input),
// beside the plain program a user would write for the same work: nlohmann::json::parse of each
// line, measured in the same run on the same lines held in memory. Before anything is timed, every
// line as our reader reads it must be the value nlohmann reads, and both timed loops must count the
// same values, so a figure is never that of a reader that skipped work.
//   bench_json_lines [MB]       default 10 MB of lines
//   BENCH_ROUNDS=N rounds (default 5); each prints its own times, then the medians.
// Under callgrind, `--toggle-collect='*parse_ours*'` counts our reader's instructions alone.
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "child_runs.hpp"
#include "generate.hpp"
#include "support/json_tree.hpp"
#include "support/temp_dir.hpp"
#include "wire/json_parser.hpp"

namespace {

using namespace velmorada;

using velmorada::testing::as_nlohmann;

// Members of every line's top object, summed: both loops must find the same.
[[gnu::noinline]] std::uint64_t parse_ours(const std::vector<std::string_view>& lines) {
  wire::JsonParser parser;
  wire::Arena arena;
  std::uint64_t members = 0;
  for (std::string_view line : lines) {
    auto v = parser.parse(line, arena);
    if (!v) return 0;
    members += (*v)->size;
    arena.reset();
  }
  return members;
}

[[gnu::noinline]] std::uint64_t parse_nlohmann(const std::vector<std::string_view>& lines) {
  std::uint64_t members = 0;
  for (std::string_view line : lines) members += nlohmann::json::parse(line).size();
  return members;
}

template <class F>
double seconds_of(F&& f) {
  const auto start = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  const std::uint64_t mb = argc > 1 ? std::stoull(argv[1]) : 10;
  const int rounds = std::getenv("BENCH_ROUNDS") ? std::max(1, std::atoi(std::getenv("BENCH_ROUNDS"))) : 5;

  std::string text;
  {
    testing::TempDir tmp;
    const auto file = tmp.path() / "result.jsonl";
    bench::generate_result_file(file, mb * 1000 * 1000);
    std::ifstream in(file, std::ios::binary);
    text.resize(std::filesystem::file_size(file));
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
  }
  std::vector<std::string_view> lines;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t nl = text.find('\n', at);
    lines.emplace_back(text.data() + at, nl - at);
    at = nl + 1;
  }

  {
    wire::JsonParser parser;
    for (std::string_view line : lines) {
      wire::Arena arena;
      auto v = parser.parse(line, arena);
      if (!v || as_nlohmann(**v) != nlohmann::json::parse(line)) {
        std::cerr << "our reader read another value than nlohmann's from: " << line << "\n";
        return 1;
      }
    }
  }

  const double input_mb = static_cast<double>(text.size()) / 1e6;
  fmt::print("load average before: {}; {:.1f} MB in {} lines\n", bench::load_average(), input_mb, lines.size());
  fmt::print("{:>6} | {:>17} | {:>17} | {:>6}\n", "", "JsonParser::parse", "nlohmann::parse", "ours/");
  fmt::print("{:>6} | {:>7} {:>9} | {:>7} {:>9} | {:>6}\n", "round", "s", "MB/s", "s", "MB/s", "theirs");
  std::vector<double> ours_s, theirs_s;
  for (int round = 0; round < rounds; ++round) {
    std::uint64_t ours_members = 0, theirs_members = 0;
    ours_s.push_back(seconds_of([&] { ours_members = parse_ours(lines); }));
    theirs_s.push_back(seconds_of([&] { theirs_members = parse_nlohmann(lines); }));
    if (ours_members == 0 || ours_members != theirs_members) {
      std::cerr << "the timed loops counted " << ours_members << " and " << theirs_members << " members\n";
      return 1;
    }
    fmt::print("{:>6} | {:>7.3f} {:>9.1f} | {:>7.3f} {:>9.1f} | {:>5.2f}x\n", round + 1, ours_s.back(),
               input_mb / ours_s.back(), theirs_s.back(), input_mb / theirs_s.back(), theirs_s.back() / ours_s.back());
  }
  const double ours = bench::median(ours_s), theirs = bench::median(theirs_s);
  fmt::print("{:>6} | {:>7.3f} {:>9.1f} | {:>7.3f} {:>9.1f} | {:>5.2f}x   load average {}\n", "median", ours,
             input_mb / ours, theirs, input_mb / theirs, theirs / ours, bench::load_average());
  return 0;
}
