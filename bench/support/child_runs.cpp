/*
 * Runs programs one at a time through a helper process and gathers their figures. The constructor
 * forks the helper, which loops in serve() reading request lines from one pipe and writing an
 * answer line to the other. Spawner::run sends a request, blocks until its answer comes, then
 * reads the program's output back from the file it was sent to. Closing the request pipe ends the
 * loop.
 */
#include "child_runs.hpp"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <fmt/format.h>

namespace velmorada::bench {
namespace {

// Reads byte by byte so that nothing past the line feed is consumed. End of file or a read error
// gives whatever came before, so an empty result tells serve() to stop.
std::string read_line(int fd) {
  std::string line;
  char c;
  while (read(fd, &c, 1) == 1 && c != '\n') line += c;
  return line;
}

void write_all(int fd, const std::string& text) {
  if (write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) throw std::runtime_error("spawner");
}

std::vector<std::string> split(const std::string& line, char at) {
  std::vector<std::string> out;
  std::istringstream in(line);
  for (std::string field; std::getline(in, field, at);) out.push_back(field);
  return out;
}

double seconds_of(const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; }

// The starter: one request a line (the stdout file, then argv, tab-separated), one answer a line
// ("status seconds cpu_seconds peak_rss_kb").
void serve(int in, int out) {
  for (std::string line; !(line = read_line(in)).empty();) {
    std::vector<std::string> fields = split(line, '\t');
    const auto start = std::chrono::steady_clock::now();
    // The clock starts before the fork, so the wall time includes process creation and exec.
    pid_t pid = fork();
    if (pid == 0) {
      std::FILE* f = std::fopen(fields[0].c_str(), "w");
      if (f) dup2(fileno(f), STDOUT_FILENO);
      std::vector<char*> args;
      for (std::size_t i = 1; i < fields.size(); ++i) args.push_back(fields[i].data());
      args.push_back(nullptr);
      execvp(args[0], args.data());
      // Reached only when execvp fails; _exit keeps this copy from returning into the request
      // loop.
      _exit(127);
    }
    int status = 0;
    rusage ru{};
    // wait4 rather than waitpid, as it also gives the resource usage of this one child.
    wait4(pid, &status, 0, &ru);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    write_all(out, fmt::format("{} {:.6f} {:.6f} {}\n", WIFEXITED(status) ? WEXITSTATUS(status) : -1, seconds,
                               seconds_of(ru.ru_utime) + seconds_of(ru.ru_stime), ru.ru_maxrss));
  }
}

}  // namespace

Spawner::Spawner() {
  int to[2], from[2];
  if (pipe(to) != 0 || pipe(from) != 0) throw std::runtime_error("pipe");
  pid_ = fork();
  if (pid_ == 0) {
    // While the helper held its own copy of this write end, it would never see end of file on its
    // requests.
    close(to[1]);
    close(from[0]);
    serve(to[0], from[1]);
    _exit(0);
  }
  close(to[0]);
  close(from[1]);
  to_ = to[1];
  from_ = from[0];
}

Spawner::~Spawner() {
  // Must come before waitpid: the helper exits only once its request pipe closes.
  close(to_);
  close(from_);
  waitpid(pid_, nullptr, 0);
}

Measured Spawner::run(const std::vector<std::string>& argv, const std::filesystem::path& stdout_file) {
  std::string request = stdout_file.string();
  for (const std::string& a : argv) {
    // A tab separates fields and a line feed ends the request, so either would split the argument.
    if (a.find_first_of("\t\n") != std::string::npos) throw std::invalid_argument("an argument holds a tab or LF");
    request += '\t' + a;
  }
  write_all(to_, request + '\n');
  Measured m;
  long rss_kb = 0;
  if (std::sscanf(read_line(from_).c_str(), "%d %lf %lf %ld", &m.status, &m.seconds, &m.cpu_seconds, &rss_kb) != 4)
    throw std::runtime_error("spawner answer");
  m.peak_rss_mb = static_cast<double>(rss_kb) / 1024.0;
  std::ifstream in(stdout_file);
  std::stringstream text;
  text << in.rdbuf();
  m.out = text.str();
  return m;
}

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  // Sorted 1, 2, 3, 4 gives (2 + 3) / 2 = 2.5; sorted 1, 2, 3 gives the middle one, 2.
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

Measured median_of(const std::vector<Measured>& runs) {
  if (runs.empty()) return {};
  auto of = [&](double Measured::*field) {
    std::vector<double> v;
    for (const Measured& m : runs) v.push_back(m.*field);
    return median(std::move(v));
  };
  Measured out = runs.back();
  out.seconds = of(&Measured::seconds);
  out.cpu_seconds = of(&Measured::cpu_seconds);
  for (const Measured& m : runs) out.peak_rss_mb = std::max(out.peak_rss_mb, m.peak_rss_mb);
  return out;
}

std::string load_average() {
  std::ifstream in("/proc/loadavg");
  std::string one, five, fifteen;
  in >> one >> five >> fifteen;
  return one + " " + five + " " + fifteen;
}

}  // namespace velmorada::bench
