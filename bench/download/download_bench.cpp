// The download's throughput and memory on generated result files, served over loopback by the fake
// Admin API, beside two references measured in the same run on the same file: `curl -o /dev/null`
// of the same URL (the transfer's own ceiling) and a plain Python converter of the file
// (python_convert.py: json.loads per line, csv.writer, row hashes, labels from a dict), which
// must write the very CSV the download writes. For each size it prints wall
// time, input MB/s and peak RSS of each, and the download's speed as a share of each reference.
// The download's figures cover all of it: the metaobject scan over the network, the label lookups,
// and the rows. Each size runs twice: "cold", with an empty label cache, so the store is asked for
// all 3000 metaobject labels the file refers to, and "warm", with every label in the local cache
// (as after the interface has synced the store's metaobjects). Both must write the same CSV.
// The machines are shared and noisy, so the download and curl run in several rounds, one after the
// other within each round, and the figures are the medians over the rounds (peak RSS: the largest);
// the Python reference, slow and steady, runs once. Files are generated into a temporary directory
// and removed afterwards.
//   bench_download [--large] [MB ...]     default sizes 10 and 100 MB; --large adds 1000 MB
//   BENCH_ROUNDS=N rounds per size (default 5); BENCH_NO_PYTHON=1 leaves the Python reference out;
//   BENCH_KEEP_CSV=DIR keeps the download's CSVs.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <fmt/format.h>

#include <sqlite3.h>

#include "child_runs.hpp"
#include "database/migrations.hpp"
#include "fake/fake_admin.hpp"
#include "generate.hpp"
#include "records/job_meta.hpp"
#include "support/temp_dir.hpp"
#include "wire/cores.hpp"

namespace {

using namespace velmorada;

using bench::Measured;
using bench::median_of;

// The local label cache holding every metaobject the generated files refer to, with the labels the
// fake answers for them.
void warm_label_cache(const std::filesystem::path& data_dir) {
  sqlite3* db = nullptr;
  if (sqlite3_open((data_dir / "velmorada.db").c_str(), &db) != SQLITE_OK) throw std::runtime_error("open cache");
  std::string sql = "BEGIN;";
  for (const auto& m : database::migrations()) sql += std::string(m.sql) + ";\n";
  for (int id = bench::kFirstMetaobject; id < bench::kFirstMetaobject + bench::kMetaobjectPool; ++id)
    sql += fmt::format(
        "INSERT OR REPLACE INTO metaobject_labels VALUES ('bench','gid://shopify/Metaobject/{0}','color','Label "
        "{0}','h',1);",
        id);
  sql += "COMMIT;";
  char* err = nullptr;
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) throw std::runtime_error(err ? err : "seed");
  sqlite3_close(db);
}

std::string read_file(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

bool same_file(const std::filesystem::path& a, const std::filesystem::path& b) {
  std::ifstream x(a, std::ios::binary), y(b, std::ios::binary);
  std::string p(1 << 20, '\0'), q(1 << 20, '\0');
  while (x && y) {
    x.read(p.data(), static_cast<std::streamsize>(p.size()));
    y.read(q.data(), static_cast<std::streamsize>(q.size()));
    if (x.gcount() != y.gcount() ||
        p.compare(0, static_cast<std::size_t>(x.gcount()), q, 0, static_cast<std::size_t>(y.gcount())) != 0)
      return false;
  }
  return !x && !y;
}

// With a bare "application/json" the fake's server compresses each answer with brotli at its
// slowest setting (the client accepts br): about 3 ms for the operation's read-back, whose query
// carries the export's columns, and about 3 ms for each batch of labels. The download waits for
// both, one request after another, on the cores it shares with the fake, so its figure would time
// the fake's compression rather than the download.
testing::FakeReply uncompressed(testing::FakeReply reply) {
  reply.content_type = "application/json; charset=utf-8";
  return reply;
}

std::string self_dir() {
  char buf[4096];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  buf[n > 0 ? n : 0] = 0;
  return std::filesystem::path(buf).parent_path().string();
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::uint64_t> sizes_mb;
  bool large = false;
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--large") large = true;
    else sizes_mb.push_back(std::stoull(argv[i]));
  }
  if (sizes_mb.empty()) sizes_mb = {10, 100};
  if (large) sizes_mb.push_back(1000);
  const bool with_python = !std::getenv("BENCH_NO_PYTHON");
  const int rounds = std::getenv("BENCH_ROUNDS") ? std::max(1, std::atoi(std::getenv("BENCH_ROUNDS"))) : 5;

  bench::Spawner spawner;
  testing::TempDir tmp;
  testing::FakeAdmin fake;
  // Nothing here reads the requests back: kept, each label lookup's would be copied and held on
  // the cores the download is measured on.
  fake.keep_requests(false);
  const std::string runner = self_dir() + "/bench_download_run";
  const auto data_dir = tmp.path() / "data";
  // BENCH_KEEP_LOGS=DIR keeps the download's log files there for a look at its phases.
  const auto log_dir =
      std::getenv("BENCH_KEEP_LOGS") ? std::filesystem::path(std::getenv("BENCH_KEEP_LOGS")) : tmp.path() / "logs";
  std::filesystem::create_directories(data_dir);
  // The labels the Python reference substitutes: those of the warm cache.
  const auto labels_file = tmp.path() / "labels.json";
  {
    Json labels = Json::object();
    for (int id = bench::kFirstMetaobject; id < bench::kFirstMetaobject + bench::kMetaobjectPool; ++id)
      labels[fmt::format("gid://shopify/Metaobject/{}", id)] = fmt::format("Label {}", id);
    std::ofstream(labels_file) << labels.dump();
  }

  records::job_meta::JobMeta meta;
  meta.kind = "products_export";
  meta.columns = bench::generated_columns();
  meta.include_variants = true;
  meta.include_row_hash = true;
  const testing::FakeReply node = uncompressed(testing::FakeReply::data(
      {{"node",
        {{"id", "gid://shopify/BulkOperation/1"},
         {"query", records::job_meta::prepend("{ products { edges { node { id } } } }", meta)}}}}));
  fake.on("node", [node](const testing::RecordedRequest&) { return node; });
  fake.on("metaobject", [](const testing::RecordedRequest& r) {
    // The data is written out as text: the lookups share the download's cores with the fake, and
    // built as a JSON object first (an ordered map that searches its keys on every insert, then
    // copied into the reply) each answer cost the fake about 0.15 ms more, which the download's
    // figure would carry.
    std::string data = "{";
    for (auto it = r.variables.begin(); it != r.variables.end(); ++it)
      fmt::format_to(std::back_inserter(data), R"({}{}:{{"displayName":{},"handle":"h"}})", data.size() > 1 ? "," : "",
                     Json("m" + it.key().substr(2)).dump(),
                     Json("Label " + it.value().get<std::string>().substr(25)).dump());
    data += "}";
    return uncompressed(testing::FakeReply::data_text(data));
  });

  fmt::print("load average before: {} on {} usable cores\n", bench::load_average(), wire::usable_cores());
  fmt::print("{:>12} {:>9} | {:>25} | {:>25} | {:>25} | {:>6} {:>6}\n", "", "", "download_bulk_csv",
             "curl -o /dev/null", "python json+csv", "ours/", "ours/");
  fmt::print("{:>12} {:>9} | {:>6} {:>8} {:>9} | {:>6} {:>8} {:>9} | {:>6} {:>8} {:>9} | {:>6} {:>6}\n", "size", "rows",
             "s", "MB/s", "peak RSS", "s", "MB/s", "peak RSS", "s", "MB/s", "peak RSS", "curl", "python");
  for (std::uint64_t mb : sizes_mb) {
    const auto file = tmp.path() / fmt::format("result-{}.jsonl", mb);
    bench::Generated g = bench::generate_result_file(file, mb * 1000 * 1000);
    std::string body;
    {
      std::ifstream in(file, std::ios::binary);
      body.resize(std::filesystem::file_size(file));
      in.read(body.data(), static_cast<std::streamsize>(body.size()));
    }
    const std::string url =
        fake.serve_file(fmt::format("/results/bench-{}.jsonl?X-Goog-Signature=abc", mb), std::move(body));
    const double input_mb = static_cast<double>(g.bytes) / 1e6;

    Json args = {{"url", url},
                 {"destPath", (tmp.path() / "out.csv").string()},
                 {"opId", "gid://shopify/BulkOperation/1"},
                 {"domain", testing::FakeAdmin::kShop},
                 {"token", "shpat_bench"},
                 {"storeId", "bench"}};
    std::vector<std::string> cmd;
    // BENCH_RUNNER_PREFIX (e.g. "perf record -g -o /tmp/dl.data") runs the download under a profiler.
    if (const char* prefix = std::getenv("BENCH_RUNNER_PREFIX")) {
      std::istringstream words(prefix);
      for (std::string w; words >> w;) cmd.push_back(w);
    }
    for (const std::string& a :
         std::vector<std::string>{runner, "--connect-port", std::to_string(fake.port()), "--ca-file", fake.ca_file(),
                                  "--data-dir", data_dir.string(), "--log-dir", log_dir.string(), args.dump()})
      cmd.push_back(a);
    if (std::getenv("BENCH_NO_LOG")) cmd.erase(cmd.end() - 3, cmd.end() - 1);
    // Each download writes a new file: replacing the CSV of the run before would add the time the
    // file system takes to free that file (on ext4 about 40 ms per 100 MB written back), which
    // depends on the old file, not on the download.
    auto download = [&] {
      std::filesystem::remove(tmp.path() / "out.csv");
      return spawner.run(cmd, tmp.path() / "runner.out");
    };
    std::vector<Measured> colds, warms, curls;
    for (int round = 0; round < rounds; ++round) {
      std::filesystem::remove(data_dir / "velmorada.db");
      colds.push_back(download());
      const std::string cold_csv = read_file(tmp.path() / "out.csv");
      warm_label_cache(data_dir);
      warms.push_back(download());
      for (const Measured* d : {&colds.back(), &warms.back()})
        if (d->status != 0) {
          std::cerr << "download failed: " << d->out << "\n";
          return 1;
        }
      if (read_file(tmp.path() / "out.csv") != cold_csv) {
        std::cerr << "the warm download wrote another CSV than the cold one\n";
        return 1;
      }
      curls.push_back(spawner.run({"curl", "-s", "-o", "/dev/null", "-w", "%{time_starttransfer}", "--connect-to",
                                   fmt::format("::127.0.0.1:{}", fake.port()), "--cacert", fake.ca_file(), url},
                                  tmp.path() / "curl.out"));
    }
    const Measured cold = median_of(colds), warm = median_of(warms), c = median_of(curls);
    const double rows = std::stod(warm.out);

    // The Python converter reads the file from disk: the reference is spared the network.
    Measured py;
    if (with_python) {
      std::vector<std::string> pcmd{"python3", BENCH_PYTHON_CONVERTER, file.string(),
                                    (tmp.path() / "python.csv").string(), labels_file.string()};
      for (const auto& h : meta.columns) pcmd.push_back(h);
      py = spawner.run(pcmd, tmp.path() / "python.out");
      if (py.status != 0) {
        std::cerr << "python converter failed\n";
        return 1;
      }
      if (!same_file(tmp.path() / "python.csv", tmp.path() / "out.csv")) {
        std::cerr << "the python converter wrote another CSV than the download\n";
        return 1;
      }
      std::filesystem::remove(tmp.path() / "python.csv");
    }
    std::filesystem::remove(file);
    auto rate = [&](const Measured& m) { return m.seconds > 0 ? input_mb / m.seconds : 0.0; };
    auto column = [&](const Measured& m) {
      if (m.seconds <= 0) return fmt::format("{:>6} {:>8} {:>9}", "-", "-", "-");
      return fmt::format("{:>6.2f} {:>8.1f} {:>7.1f}MB", m.seconds, rate(m), m.peak_rss_mb);
    };
    for (const auto& [name, d] : {std::pair{"cold", &cold}, std::pair{"warm", &warm}}) {
      const std::string vs_python =
          py.seconds > 0 ? fmt::format("{:>5.1f}x", rate(*d) / rate(py)) : std::string("     -");
      fmt::print("{:>5}MB {:>4} {:>9} | {} | {} | {} | {:>5.2f}x {}\n", mb, name, static_cast<std::uint64_t>(rows),
                 column(*d), column(c), column(py), rate(*d) / rate(c), vs_python);
    }
    std::string spread;
    for (int round = 0; round < rounds; ++round)
      spread += fmt::format(" {:.2f}/{:.2f}", curls[round].seconds / colds[round].seconds,
                            curls[round].seconds / warms[round].seconds);
    fmt::print("{:>22} medians of {} rounds; ours/curl (cold/warm) in each round:{}; load average {}\n", "", rounds,
               spread, bench::load_average());
    // The fake copies the whole body before its first byte; the download meets that wait once.
    const double first_byte = std::stod(c.out);
    fmt::print(
        "{:>22} download: {:.1f} (cold) and {:.1f} (warm) input MB per CPU second; the fake's time to first "
        "byte {:.2f}s\n",
        "", input_mb / cold.cpu_seconds, input_mb / warm.cpu_seconds, first_byte);
    std::fflush(stdout);
    // BENCH_KEEP_CSV=DIR keeps each download's CSV there, to compare outputs of two builds.
    if (const char* keep = std::getenv("BENCH_KEEP_CSV"))
      std::filesystem::rename(tmp.path() / "out.csv", std::filesystem::path(keep) / fmt::format("download-{}.csv", mb));
    std::filesystem::remove(tmp.path() / "out.csv");
    fake.serve_file(fmt::format("/results/bench-{}.jsonl", mb), std::string());  // release the body
  }
  return 0;
}
