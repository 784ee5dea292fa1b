#pragma once
// How the benchmarks start the programs they time and read their figures: each run is a child
// process of its own, started by a small process forked before the bench holds any large text
// (a result file, a plan, the fake's copies of them), so a child's peak RSS counts its own memory,
// not pages it shared with a large parent before exec. Figures of several rounds are medians.
#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace velmorada::bench {

// One child's wall time, CPU time (user and system, all threads), peak RSS, exit status (-1 when
// it did not exit) and standard output.
struct Measured {
  double seconds = 0;
  double cpu_seconds = 0;
  double peak_rss_mb = 0;
  int status = -1;
  std::string out;
};

class Spawner {
 public:
  // Forks the starter: make it first, while the bench is small.
  Spawner();
  ~Spawner();
  Spawner(const Spawner&) = delete;
  Spawner& operator=(const Spawner&) = delete;

  // Runs `argv` (looked up in PATH), its standard output into `stdout_file`, and waits for it.
  // No argument may hold a tab or a line feed.
  Measured run(const std::vector<std::string>& argv, const std::filesystem::path& stdout_file);

 private:
  pid_t pid_ = -1;
  int to_ = -1;
  int from_ = -1;
};

double median(std::vector<double> values);
// The medians of several runs of one program, with the largest peak RSS; the status and output
// are those of the last run.
Measured median_of(const std::vector<Measured>& runs);

// The machine's load averages over 1, 5 and 15 minutes, as /proc/loadavg has them ("0.52 0.61 0.70").
std::string load_average();

}  // namespace velmorada::bench
