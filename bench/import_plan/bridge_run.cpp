/*
 * Sends one message text through the application's own parser, router and reply writer, and
 * measures the time and peak memory it takes. A run normally happens in a forked child, which
 * passes its figures to the parent as a short line over a pipe, so the peak memory of one run does
 * not carry into the next. The same text can also go to a node script as a reference, and a child
 * that does nothing gives the memory floor. Callers pass a check of the plan, which runs only
 * after the figures are taken.
 */
#include "bridge_run.hpp"

#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>

#include <fmt/format.h>

#include "dispatch/dispatcher.hpp"
#include "shell/bridge_message.hpp"
#include "shell/router.hpp"

namespace bench_import_plan {
namespace {

using clock_type = std::chrono::steady_clock;

// Stands in for the desktop application: no plugin configuration, the system's temporary directory
// for data, an error for the log directory, and notifications and opened links that succeed
// without doing anything.
class BenchApp : public velmorada::app::App {
 public:
  Json plugin_config(std::string_view) const override { return nullptr; }
  velmorada::Result<std::filesystem::path> app_data_dir() const override {
    return std::filesystem::temp_directory_path();
  }
  velmorada::Result<std::filesystem::path> app_log_dir() const override { return velmorada::fail("none"); }
  velmorada::Result<void> notify(const std::string&, const std::string&) override { return {}; }
  velmorada::Result<void> open_url(const std::string&) override { return {}; }
};

double since(clock_type::time_point t0) {
  return std::chrono::duration<double, std::milli>(clock_type::now() - t0).count();
}

double own_peak_rss_mib() {
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  // Linux reports ru_maxrss in KiB.
  return static_cast<double>(ru.ru_maxrss) / 1024.0;
}

// Runs `step` in a child, which writes "ok ms rss answer" to the pipe.
Outcome in_child(const std::function<Outcome()>& step) {
  int fds[2];
  if (pipe(fds) != 0) std::exit(1);
  // Text still buffered at the fork would exist in both processes and could be printed twice.
  std::fflush(stdout);
  std::fflush(stderr);
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    // Only the forking thread exists in the child, so any threads the step needs must be started
    // inside it.
    Outcome o = step();
    std::string s = fmt::format("{} {} {} {}", o.ok ? 1 : 0, o.ms, o.rss_mib, o.answer_mib);
    (void)!write(fds[1], s.data(), s.size());
    std::fflush(stderr);
    // Leaves without running the exit handlers and static destructors inherited from the parent.
    _exit(0);
  }
  // The parent must close its own write end, or the read loop below would never see the end of the
  // pipe.
  close(fds[1]);
  std::string got;
  char buf[256];
  for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) got.append(buf, static_cast<std::size_t>(n));
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  Outcome o;
  int ok = 0;
  // A child that crashed or wrote fewer than four numbers leaves ok unset. A good line looks like
  // "1 812.5 240.25 3.1".
  if (WIFEXITED(status) && std::sscanf(got.c_str(), "%d %lf %lf %lf", &ok, &o.ms, &o.rss_mib, &o.answer_mib) == 4)
    o.ok = ok == 1;
  return o;
}

}  // namespace

// The command name is escaped, but args is pasted in as it is and must already be valid JSON.
std::string message_text(std::string_view cmd, std::string_view args) {
  std::string t;
  // The fixed parts and the name's quotes take 18 characters, so 32 spare ones keep a large text
  // from being reallocated and copied.
  t.reserve(args.size() + cmd.size() + 32);
  t += R"({"cmd":)";
  t += Json(std::string(cmd)).dump();
  t += R"(,"args":)";
  t += args;
  t += '}';
  return t;
}

// The text is handed over with std::move, so a caller in the same process must not count on its
// contents afterwards.
Outcome through_the_bridge_here(std::string& text, const std::function<bool(const Json& value)>& check) {
  auto app = std::make_shared<BenchApp>();
  velmorada::shell::PermissionTable permissions;
  velmorada::shell::Router router(permissions, {}, app);
  Outcome o;
  auto t0 = clock_type::now();
  auto call = velmorada::shell::parse_bridge_message(std::move(text));
  if (!call) {
    std::fprintf(stderr, "the message did not read: %s\n", call.error().display().c_str());
    return o;
  }
  std::mutex m;
  std::condition_variable cv;
  std::optional<std::string> reply;
  bool answered_ok = false;
  // The answer may come on another thread or before route returns. The mutex is therefore not held
  // during the call, and the wait below tests for the reply itself, so an early notification is
  // not lost.
  router.route(std::move(*call), "main", true, [&](velmorada::dispatch::Answer a) {
    // Read before the answer is moved into the reply text.
    const bool ok = a.ok;
    std::string r = velmorada::shell::reply_text(std::move(a));
    // Notifying under the lock keeps the waiting function from returning and destroying the
    // condition variable while it is still in use here.
    std::lock_guard lock(m);
    answered_ok = ok;
    reply = std::move(r);
    cv.notify_all();
  });
  std::unique_lock lock(m);
  cv.wait(lock, [&] { return reply.has_value(); });
  // Time and peak memory are taken before the check, since parsing the reply again would add to
  // both.
  o.ms = since(t0);
  o.rss_mib = own_peak_rss_mib();
  o.answer_mib = static_cast<double>(reply->size()) / 1048576.0;
  if (!answered_ok) {
    std::fprintf(stderr, "the command failed: %s\n", reply->substr(0, 300).c_str());
    return o;
  }
  o.ok = check(Json::parse(*reply)["value"]);
  return o;
}

// The child works on its own copy of the text, so the caller's stays whole for the next round.
Outcome through_the_bridge(std::string& text, const std::function<bool(const Json& value)>& check) {
  return in_child([&] { return through_the_bridge_here(text, check); });
}

Outcome idle_child() {
  // A child starts with the pages its parent holds, the message text among them. Handing freed
  // heap back to the system first keeps leftovers from building the text out of the floor, and out
  // of later children.
  malloc_trim(0);
  return in_child([] { return Outcome{true, 0, own_peak_rss_mib(), 0}; });
}

Outcome node_parse(const std::string& text, std::size_t rows) {
  // The plain program: read the text, parse it, look at the rows.
  static constexpr std::string_view kScript = R"(const fs = require("fs");
const text = fs.readFileSync(process.argv[2], "utf8");
const t0 = process.hrtime.bigint();
const message = JSON.parse(text);
const ms = Number(process.hrtime.bigint() - t0) / 1e6;
console.log(ms, process.resourceUsage().maxRSS / 1024, message.args.rows.length);
)";
  // mkdtemp writes the chosen name over the X's, so this must be a writable array.
  char dir_template[] = "/tmp/bench-import-plan-XXXXXX";
  if (!mkdtemp(dir_template)) return {};
  std::filesystem::path dir(dir_template);
  // Each temporary stream closes at the end of its statement, so both files are complete before
  // node starts.
  std::ofstream(dir / "parse.js") << kScript;
  std::ofstream(dir / "message.json", std::ios::binary) << text;
  std::string command = fmt::format("node {} {}", (dir / "parse.js").string(), (dir / "message.json").string());
  Outcome o;
  if (FILE* p = popen(command.c_str(), "r")) {
    double got_rows = -1;
    // The script times JSON.parse alone, without reading the file. The result counts only if all
    // three numbers arrive, the row count matches and, below, node exits with 0.
    if (std::fscanf(p, "%lf %lf %lf", &o.ms, &o.rss_mib, &got_rows) == 3) o.ok = got_rows == static_cast<double>(rows);
    // For this reference the field carries the row count, or -1 if none was read, not a size.
    o.answer_mib = got_rows;
    if (pclose(p) != 0) o.ok = false;
  }
  std::filesystem::remove_all(dir);
  if (!o.ok) std::fprintf(stderr, "node did not parse the message (is `node` installed?)\n");
  return o;
}

// Goes on after a mismatch, so one run reports every field that differs.
bool plan_shows(const Json& plan, const std::vector<Expected>& counts, const std::vector<const char*>& empty_lists) {
  bool ok = true;
  for (const auto& e : counts) {
    const Json& got = plan[e.field];
    // The type is tested before the value is read, so a missing count given as null, a negative
    // number or a string is reported as a mismatch.
    if (!got.is_number_unsigned() || got.get<std::uint64_t>() != e.value) {
      std::fprintf(stderr, "the plan's %s is %s, expected %llu\n", e.field, got.dump().c_str(),
                   static_cast<unsigned long long>(e.value));
      ok = false;
    }
  }
  for (const char* list : empty_lists)
    if (!plan[list].is_array() || !plan[list].empty()) {
      std::fprintf(stderr, "the plan's %s holds %zu entries, the first: %s\n", list, plan[list].size(),
                   plan[list].empty() ? "" : plan[list][0].dump().substr(0, 300).c_str());
      ok = false;
    }
  return ok;
}

std::string load_average() {
  double l[3] = {0, 0, 0};
  // getloadavg returns how many averages it could supply, which may be fewer than asked for.
  if (getloadavg(l, 3) != 3) return "unknown";
  return fmt::format("{:.2f} {:.2f} {:.2f}", l[0], l[1], l[2]);
}

}  // namespace bench_import_plan
