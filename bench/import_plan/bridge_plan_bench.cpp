// build_import_plan as the window sends it: one bridge message text of 100,000 product rows
// (20,000 products, each a product row and 4 variant rows) by 29 columns, every product changed,
// read as the shell reads a message, routed, and answered with the reply text the page receives. Measured in a child
// process of its own (time and peak RSS), beside the same text merely parsed into a JSON tree by
// the JSON library in a second child: what reading the message into a tree alone costs.
//   bench_import_plan_bridge [PRODUCTS]
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "dispatch/dispatch.hpp"
#include "product_file.hpp"
#include "shell/bridge_message.hpp"
#include "shell/router.hpp"

namespace {

using velmorada::Json;
using clock_type = std::chrono::steady_clock;

class BenchApp : public velmorada::dispatch::App {
 public:
  Json plugin_config(std::string_view) const override { return nullptr; }
  velmorada::Result<std::filesystem::path> app_data_dir() const override {
    return std::filesystem::temp_directory_path();
  }
  velmorada::Result<std::filesystem::path> app_log_dir() const override { return velmorada::fail("none"); }
  velmorada::Result<void> notify(const std::string&, const std::string&) override { return {}; }
  velmorada::Result<void> open_url(const std::string&) override { return {}; }
};

// The message text, written straight into a string so that this process holds nothing else.
std::string message_text(const std::vector<bench_import_plan::Column>& cols, int products, int variants) {
  using namespace bench_import_plan;
  std::string t = R"({"cmd":"build_import_plan","args":{"headers":)" + headers(cols).dump() + R"(,"rows":)";
  append_rows_text(t, cols, products, variants);
  t += R"(,"productMetafieldDefs":)" + product_definitions(cols).dump() + R"(,"variantMetafieldDefs":)" +
       variant_definitions(cols).dump() + R"(,"metaobjectLabels":)" + metaobject_labels().dump() +
       R"(,"categoryLabels":)" + category_labels().dump() + R"(,"variantProducts":[]}})";
  return t;
}

struct Outcome {
  double ms = 0;      // as the child measured it
  double rss_mb = 0;  // the child's peak RSS
  bool ok = false;
  double answer_mb = 0;
};

// Runs `step` in a child; it writes "ms answer_mb" to the pipe, or nothing on failure.
Outcome in_child(const std::function<std::optional<std::pair<double, double>>()>& step) {
  int fds[2];
  if (pipe(fds) != 0) std::exit(1);
  std::fflush(stdout);
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    auto r = step();
    if (r) {
      std::string s = fmt::format("{} {}", r->first, r->second);
      (void)!write(fds[1], s.data(), s.size());
    }
    _exit(r ? 0 : 1);
  }
  close(fds[1]);
  std::string got;
  char buf[256];
  for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) got.append(buf, static_cast<std::size_t>(n));
  close(fds[0]);
  int status = 0;
  rusage ru{};
  wait4(pid, &status, 0, &ru);
  Outcome o;
  o.rss_mb = static_cast<double>(ru.ru_maxrss) / 1024.0;
  o.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  if (o.ok) std::sscanf(got.c_str(), "%lf %lf", &o.ms, &o.answer_mb);
  return o;
}

double since(clock_type::time_point t0) {
  return std::chrono::duration<double, std::milli>(clock_type::now() - t0).count();
}

// Whether the reply plans what the file holds: every product changed and written, none refused or
// skipped, no cell refused. Checked after the time is taken; prints what differs.
bool plans_every_product(const std::string& reply, int products) {
  Json plan = Json::parse(reply)["value"];
  bool ok = plan["upsertProductCount"] == products && plan["skippedRows"] == 0 && plan["coercionErrors"].empty() &&
            !plan["upsert"].is_null();
  if (!ok)
    std::fprintf(stderr,
                 "the plan is not the one the file asks for: upsertProductCount %s, skippedRows %s, %zu coercion "
                 "errors, %zu guard warnings %s\n",
                 plan["upsertProductCount"].dump().c_str(), plan["skippedRows"].dump().c_str(),
                 plan["coercionErrors"].size(), plan["guardWarnings"].size(),
                 plan["guardWarnings"].empty() ? "" : plan["guardWarnings"][0].dump().substr(0, 300).c_str());
  return ok;
}

// Message text -> parsed call -> routed and dispatched command -> reply text, as the shell does it
// (the shell's message reader owns the text it parses, so the child hands over its copy).
std::optional<std::pair<double, double>> through_the_bridge(std::string& text, int products) {
  auto app = std::make_shared<BenchApp>();
  velmorada::shell::PermissionTable permissions;
  velmorada::shell::Router router(permissions, {}, app);
  auto t0 = clock_type::now();
  auto call = velmorada::shell::parse_bridge_message(std::move(text));
  if (!call) return std::nullopt;
  std::mutex m;
  std::condition_variable cv;
  std::optional<std::string> reply;
  router.route(std::move(*call), "main", true, [&](velmorada::dispatch::Answer a) {
    std::string r = velmorada::shell::reply_text(a);
    std::lock_guard lock(m);
    reply = a.ok ? std::move(r) : std::string();
    cv.notify_all();
  });
  std::unique_lock lock(m);
  cv.wait(lock, [&] { return reply.has_value(); });
  double ms = since(t0);
  if (reply->empty()) return std::nullopt;
  if (!plans_every_product(*reply, products)) return std::nullopt;
  return std::pair{ms, static_cast<double>(reply->size()) / 1048576.0};
}

std::optional<std::pair<double, double>> library_parse(const std::string& text) {
  auto t0 = clock_type::now();
  Json v = Json::parse(text);
  double ms = since(t0);
  return std::pair{ms, static_cast<double>(v.size())};
}

}  // namespace

int main(int argc, char** argv) {
  const int products = argc > 1 ? std::atoi(argv[1]) : 20000;
  const int variants = 4;
  const auto cols = bench_import_plan::narrow_columns();
  std::string text = message_text(cols, products, variants);
  std::printf("message: %d rows x %zu columns, %.1f MiB of JSON text\n", products * (variants + 1), cols.size(),
              static_cast<double>(text.size()) / 1048576.0);
  Outcome base = in_child([] { return std::pair{0.0, 0.0}; });
  std::printf("%-52s %9s %12s\n", "", "ms", "peak RSS MiB");
  std::printf("%-52s %9s %12.1f\n", "a child that does nothing (holds the text)", "-", base.rss_mb);
  for (int run = 1; run <= 3; ++run) {
    Outcome ref = in_child([&] { return library_parse(text); });
    Outcome ours = in_child([&] { return through_the_bridge(text, products); });
    if (!ours.ok || !ref.ok) {
      std::fprintf(stderr, "run %d failed\n", run);
      return 1;
    }
    std::printf("run %d: %-45s %9.1f %12.1f   (answer %.1f MiB)\n", run, "build_import_plan, text to reply text",
                ours.ms, ours.rss_mb, ours.answer_mb);
    std::printf("run %d: %-45s %9.1f %12.1f   ours / parse alone = %.2f\n", run, "the JSON library's parse alone",
                ref.ms, ref.rss_mb, ours.ms / ref.ms);
  }
  std::printf("each plan checked: %d products to write, no row skipped, no cell refused\n", products);
  std::printf("goal: under 1000 ms and under 300 MiB peak\n");
  return 0;
}
