// Throughput and memory of the translations download on a generated result file: 200 MB unless a
// size in MB is given. The file is served over loopback plain HTTP by a forked server that sends
// it from disk, so no copy of it sits in any measured process. Each step runs in a child process
// of its own, whose peak RSS is read when it ends:
//   1. prepare_translations_download: the download into the cache file and the facets, in rounds
//      interleaved with `curl -o /dev/null` of the same URL (the transfer's own ceiling), each
//      round on a fresh cache; the medians and the download's share of curl's speed are printed;
//   2. prepare_translations_download again: the facets from the reused cache;
//   3. write_translations_csv_filtered with no restriction (every row), removing the cache;
//   4. prepare + write with a narrow filter (one field, one status).
// Memory should stay at the size of one line plus the facet tables, whatever the file's size.
//   bench_translations [MB]      BENCH_ROUNDS=N rounds of step 1 (default 5)
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "args/args.hpp"
#include "child_runs.hpp"
#include "commands/translations_bulk.hpp"
#include "translations/cache_files.hpp"

namespace fs = std::filesystem;
using namespace velmorada;

namespace {

class BenchApp : public app::App {
 public:
  Json plugin_config(std::string_view) const override { return nullptr; }
  velmorada::Result<fs::path> app_data_dir() const override { return velmorada::fail("none"); }
  velmorada::Result<fs::path> app_log_dir() const override { return velmorada::fail("none"); }
  velmorada::Result<void> notify(const std::string&, const std::string&) override { return {}; }
  velmorada::Result<void> open_url(const std::string&) override { return {}; }
};

// Writes about `bytes` of result lines: products with six translatable fields and a mix of
// missing, current, outdated and market-specific translations. Returns the number of rows.
std::uint64_t generate(const fs::path& path, std::uint64_t bytes) {
  std::ofstream out(path, std::ios::binary);
  std::mt19937_64 rng(42);
  const char* keys[] = {"title", "body_html", "handle", "product_type", "meta_title", "meta_description"};
  const char* markets[] = {"France", "Canada", "Belgium"};
  // Body text as it stands in a JSON line: commas, escaped quotes and a line break to quote in the CSV.
  std::string filler;
  while (filler.size() < 380) filler += R"(Soft cotton, \"warm\" and light.\nMachine washable \u00e9t\u00e9 )";
  std::uint64_t written = 0, rows = 0;
  std::string line;
  for (std::uint64_t n = 1; written < bytes; ++n) {
    line = fmt::format(R"({{"resourceId":"gid://shopify/Product/{}","translatableContent":[)", 7000000000ULL + n);
    for (int k = 0; k < 6; ++k) {
      std::string value =
          k == 1 ? "<p>" + filler + "</p>"
                 : (k == 2 && rng() % 5 == 0 ? "" : fmt::format("{} {} of item {}", keys[k], n, rng() % 1000));
      line += fmt::format(
          R"({}{{"key":"{}","value":"{}","digest":"{:016x}{:016x}","locale":"en","type":"SINGLE_LINE_TEXT_FIELD"}})",
          k ? "," : "", keys[k], value, rng(), rng());
    }
    line += R"(],"translations":[)";
    bool first = true;
    for (int k = 0; k < 6; ++k) {
      auto roll = rng() % 10;
      if (roll < 3) continue;  // missing
      std::string market =
          roll == 9 ? fmt::format(R"({{"id":"gid://shopify/Market/{}","name":"{}"}})", roll, markets[n % 3]) : "null";
      line += fmt::format(
          R"({}{{"key":"{}","value":"traduction {} {}","locale":"fr","outdated":{},"updatedAt":"2026-07-01T00:00:00Z","market":{}}})",
          first ? "" : ",", keys[k], k, n, roll == 8 ? "true" : "false", market);
      first = false;
    }
    line += "]}\n";
    out << line;
    written += line.size();
    rows += 6;
  }
  return rows;
}

// A loopback HTTP server in a child process: every request gets the file, sent from disk.
pid_t serve(const fs::path& file, int& port) {
  int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(s, 8) != 0)
    throw std::runtime_error("listen");
  socklen_t len = sizeof addr;
  ::getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len);
  port = ntohs(addr.sin_port);
  pid_t pid = ::fork();
  if (pid != 0) {
    ::close(s);
    return pid;
  }
  for (;;) {
    int c = ::accept(s, nullptr, nullptr);
    if (c < 0) continue;
    std::string req;
    char buf[4096];
    while (req.find("\r\n\r\n") == std::string::npos) {
      ssize_t n = ::read(c, buf, sizeof buf);
      if (n <= 0) break;
      req.append(buf, static_cast<std::size_t>(n));
    }
    int fd = ::open(file.c_str(), O_RDONLY);
    struct stat sb {};
    ::fstat(fd, &sb);
    std::string head = fmt::format(
        "HTTP/1.1 200 OK\r\nContent-Type: application/jsonl\r\nContent-Length: {}\r\nConnection: close\r\n\r\n",
        sb.st_size);
    (void)!::write(c, head.data(), head.size());
    off_t off = 0;
    while (off < sb.st_size)
      if (::sendfile(c, fd, &off, static_cast<std::size_t>(sb.st_size - off)) <= 0) break;
    ::close(fd);
    ::close(c);
  }
}

struct Measured {
  double seconds = 0;
  double cpu_seconds = 0;  // user and system time of all its threads
  double peak_rss_mb = 0;
  int status = -1;
};

using bench::median;

// Runs `step` in a child process; its exit status is 0 on success.
Measured in_child(const std::function<int()>& step) {
  std::fflush(stdout);
  auto start = std::chrono::steady_clock::now();
  pid_t pid = ::fork();
  if (pid == 0) {
    int rc = step();
    std::fflush(stdout);
    ::_exit(rc);
  }
  int status = 0;
  rusage ru{};
  ::wait4(pid, &status, 0, &ru);
  Measured m;
  m.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  m.cpu_seconds = static_cast<double>(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) +
                  static_cast<double>(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
  m.peak_rss_mb = static_cast<double>(ru.ru_maxrss) / 1024.0;
  m.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return m;
}

// Runs one command; with `rows`, fails unless the answer counts that many rows (a number, or the
// facets' rowCount), so a bench never times work that was not done.
int run_command(Result<Json> (*fn)(const args::Args&, app::App&), const char* name, const Json& payload, bool print,
                std::optional<std::uint64_t> rows = std::nullopt) {
  BenchApp app;
  args::Args args(name, &payload);
  auto r = fn(args, app);
  if (!r) {
    std::fprintf(stderr, "%s failed: %s\n", name, r.error().display().c_str());
    return 1;
  }
  const Json& counted = r->is_number() ? *r : (*r)["rowCount"];
  if (rows && !(counted.is_number_unsigned() && counted.get<std::uint64_t>() == *rows)) {
    std::fprintf(stderr, "%s counted %s rows, not %llu\n", name, counted.dump().c_str(),
                 static_cast<unsigned long long>(*rows));
    return 1;
  }
  if (print)
    std::printf("    answer: %s\n",
                r->is_number() ? r->dump().c_str() : fmt::format("rowCount {}", (*r)["rowCount"].dump()).c_str());
  return 0;
}

void report(const char* what, double mb, const Measured& m) {
  std::printf("%-58s %8.1f MB/s  %6.2f s  peak RSS %7.1f MB%s\n", what, mb / m.seconds, m.seconds, m.peak_rss_mb,
              m.status == 0 ? "" : "  (FAILED)");
}

}  // namespace

int main(int argc, char** argv) {
  std::uint64_t mb = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 200;
  std::string tmpl = (fs::temp_directory_path() / "velmorada-bench-trans-XXXXXX").string();
  if (!::mkdtemp(tmpl.data())) return 1;
  fs::path dir = tmpl;
  ::setenv("TMPDIR", dir.c_str(), 1);

  fs::path source = dir / "result.jsonl";
  std::uint64_t rows = generate(source, mb * 1024 * 1024);
  double size_mb = static_cast<double>(fs::file_size(source)) / (1024.0 * 1024.0);
  std::printf("generated %.1f MB, %llu translation rows; load average %s\n", size_mb,
              static_cast<unsigned long long>(rows), bench::load_average().c_str());

  int port = 0;
  pid_t server = serve(source, port);
  const std::string url = fmt::format("http://127.0.0.1:{}/result.jsonl?X-Goog-Signature=bench", port);
  const Json prepare = {{"url", url},
                        {"opId", "gid://shopify/BulkOperation/1"},
                        {"domain", "bench-shop"},
                        {"token", "t"},
                        {"resourceType", "PRODUCT"},
                        {"targetLocale", "fr"},
                        {"marketName", nullptr}};
  auto write = [&](Json filter) {
    return Json{{"opId", "gid://shopify/BulkOperation/1"},
                {"destPath", (dir / "out.csv").string()},
                {"domain", "bench-shop"},
                {"token", "t"},
                {"resourceType", "PRODUCT"},
                {"targetLocale", "fr"},
                {"marketName", nullptr},
                {"filter", filter}};
  };
  const Json all = {{"fields", Json::array()}, {"statuses", Json::array()}, {"markets", Json::array()}};
  const Json narrow = {{"fields", {"title"}}, {"statuses", {"missing"}}, {"markets", Json::array()}};
  namespace tb = commands::translations_bulk;

  report("baseline (a child that does nothing)", size_mb, in_child([] { return 0; }));
  // The reference: every line of the same file read and parsed into a full JSON tree, once.
  report("reference: each line into a nlohmann::json tree, once", size_mb, in_child([&] {
           std::ifstream in(source, std::ios::binary);
           std::size_t n = 0;
           for (std::string line; std::getline(in, line);) n += nlohmann::json::parse(line).size();
           return n > 0 ? 0 : 1;
         }));
  const int rounds = std::getenv("BENCH_ROUNDS") ? std::max(1, std::atoi(std::getenv("BENCH_ROUNDS"))) : 5;
  const fs::path cache = velmorada::translations::cache_file_path("gid://shopify/BulkOperation/1");
  std::vector<double> ours, theirs, shares, our_cpu, their_cpu;
  Measured fresh, curl;
  double peak = 0;
  for (int round = 0; round < rounds; ++round) {
    curl = in_child([&] {
      ::execlp("curl", "curl", "-s", "-o", "/dev/null", url.c_str(), static_cast<char*>(nullptr));
      return 127;
    });
    fs::remove(cache);
    fresh = in_child([&] {
      return run_command(tb::prepare_translations_download, "prepare_translations_download", prepare, round == 0, rows);
    });
    if (curl.status != 0 || fresh.status != 0) {
      std::fprintf(stderr, "round %d failed (curl %d, download %d)\n", round, curl.status, fresh.status);
      return 1;
    }
    peak = std::max(peak, fresh.peak_rss_mb);
    ours.push_back(fresh.seconds);
    theirs.push_back(curl.seconds);
    our_cpu.push_back(fresh.cpu_seconds);
    their_cpu.push_back(curl.cpu_seconds);
    shares.push_back(curl.seconds / fresh.seconds);
  }
  fresh.seconds = median(ours);
  curl.seconds = median(theirs);
  fresh.peak_rss_mb = peak;
  report("reference: curl -o /dev/null of the same URL", size_mb, curl);
  report("prepare_translations_download (download + facets)", size_mb, fresh);
  std::string spread;
  for (double share : shares) spread += fmt::format(" {:.2f}", share);
  std::printf("    medians of %d rounds: %.2f x curl; in each round:%s\n", rounds, curl.seconds / fresh.seconds,
              spread.c_str());
  std::printf("    CPU seconds (medians): download %.2f, curl %.2f; load average %s\n", median(our_cpu),
              median(their_cpu), bench::load_average().c_str());
  report("prepare_translations_download (cache reused, facets only)", size_mb, in_child([&] {
           return run_command(tb::prepare_translations_download, "prepare_translations_download", prepare, false);
         }));
  report("write_translations_csv_filtered (every row)", size_mb, in_child([&] {
           return run_command(tb::write_translations_csv_filtered, "write_translations_csv_filtered", write(all), true);
         }));
  std::printf("    CSV written: %.1f MB\n", static_cast<double>(fs::file_size(dir / "out.csv")) / (1024.0 * 1024.0));
  in_child(
      [&] { return run_command(tb::prepare_translations_download, "prepare_translations_download", prepare, false); });
  report("write_translations_csv_filtered (title + missing only)", size_mb, in_child([&] {
           return run_command(tb::write_translations_csv_filtered, "write_translations_csv_filtered", write(narrow),
                              true);
         }));

  ::kill(server, SIGTERM);
  ::waitpid(server, nullptr, 0);
  std::error_code ec;
  fs::remove_all(dir, ec);
  return 0;
}
