// build_import_plan on a generated product CSV (20,000 products, each a product row and 5 variant
// rows: 120,000 rows of 60 columns, with 21 metafield columns of 12 types) and
// build_collection_import_plan on 5,000 collections, both through the real dispatcher as the window
// calls them. Prints the time of each call, where it goes, and the peak RSS.
//
// Every group is planned (groups with variant rows are never skipped by their hash, and no
// collection's hash matches): the worst case.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "dispatch/args.hpp"
#include "dispatch/dispatch.hpp"
#include "product_file.hpp"
#include "wire/json_write.hpp"

namespace {

using bench_import_plan::definition;
using velmorada::Json;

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

long peak_rss_mib() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss / 1024;
}

Json collection_args(int collections) {
  std::vector<std::string> headers = {"handle",
                                      "title",
                                      "descriptionHtml",
                                      "type",
                                      "sortOrder",
                                      "templateSuffix",
                                      "rules",
                                      "products",
                                      "imageSrc",
                                      "imageAlt",
                                      "seoTitle",
                                      "seoDescription",
                                      "metafields.custom.banner",
                                      "metafields.custom.priority",
                                      "metafields.custom.featured",
                                      "TYPE",
                                      "ORDER",
                                      "id",
                                      "HASH",
                                      "COMMAND"};
  Json rows = Json::array();
  for (int c = 1; c <= collections; ++c) {
    std::string cs = std::to_string(c);
    bool smart = c % 2 == 0;
    std::string members;
    for (int m = 0; m < 20; ++m)
      members += (m ? "," : "") + std::string("product-") + std::to_string((c * 7 + m) % 1000);
    rows.push_back(Json::array({"collection-" + cs,
                                "Collection " + cs,
                                "<p>All about collection " + cs + "</p>",
                                smart ? "SMART" : "CUSTOM",
                                "BEST_SELLING",
                                "",
                                smart ? "(TITLE CONTAINS 'Shirt') AND (VENDOR = 'Acme') AND "
                                        "(PRODUCT_METAFIELD_DEFINITION:custom.material = 'Cotton')"
                                      : "",
                                smart ? "" : members,
                                "https://cdn.example.com/c/" + cs + ".jpg",
                                "Banner " + cs,
                                "Collection " + cs + " SEO",
                                "Find collection " + cs,
                                "Colour " + std::to_string(c % 200),
                                std::to_string(c % 10),
                                c % 3 ? "true" : "false",
                                "COLLECTION",
                                "",
                                "gid://shopify/Collection/" + cs,
                                "0123456789abcdef",
                                "UPDATE"}));
  }
  Json handles = Json::array();
  for (int p = 0; p < 1000; ++p)
    handles.push_back(
        {{"handle", "product-" + std::to_string(p)}, {"gid", "gid://shopify/Product/" + std::to_string(p + 1)}});
  Json labels = Json::array();
  for (int i = 0; i < 200; ++i)
    labels.push_back({{"gid", "gid://shopify/Metaobject/" + std::to_string(i + 1000)},
                      {"displayName", "Colour " + std::to_string(i)}});
  return {{"headers", headers},
          {"rows", rows},
          {"collectionMetafieldDefs", Json::array({definition(1, "custom.banner", "metaobject_reference"),
                                                   definition(2, "custom.priority", "number_integer"),
                                                   definition(3, "custom.featured", "boolean")})},
          {"productDefs", Json::array({definition(4, "custom.material", "single_line_text_field")})},
          {"variantDefs", Json::array()},
          {"metaobjectLabels", labels},
          {"productHandles", handles}};
}

// Where one dispatched call spends its time: the command itself (arguments read, plan built), the
// dispatcher writing the result as the answer's JSON text, and releasing the arguments afterwards.
void breakdown(const char* name, const Json& args, velmorada::dispatch::App& app) {
  using clock = std::chrono::steady_clock;
  auto ms = [](clock::time_point a, clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
  };
  const velmorada::dispatch::CommandEntry* entry = velmorada::dispatch::find_command(name);
  auto payload = std::make_unique<Json>(args);
  auto t0 = clock::now();
  velmorada::dispatch::Args reader(name, payload.get());
  auto result = entry->fn(reader, app);
  auto t1 = clock::now();
  std::string text = velmorada::wire::write_json(*result);
  auto t2 = clock::now();
  payload.reset();
  auto t3 = clock::now();
  std::printf("  of which: command %.1f ms, answer text %.1f ms, releasing the arguments %.1f ms\n", ms(t0, t1),
              ms(t1, t2), ms(t2, t3));
}

// One count the plan must show: the bench times only a plan that did the work it claims.
struct Expected {
  const char* field;
  std::uint64_t value;
};

// Whether the answer's counts are the expected ones; prints the ones that differ.
bool counts_match(const char* name, const std::string& answer, const std::vector<Expected>& expected) {
  Json plan = Json::parse(answer);
  bool ok = true;
  for (const auto& e : expected) {
    const Json& got = plan[e.field];
    if (!got.is_number_unsigned() || got.get<std::uint64_t>() != e.value) {
      std::fprintf(stderr, "%s: %s is %s, expected %llu\n", name, e.field, got.dump().c_str(),
                   static_cast<unsigned long long>(e.value));
      ok = false;
    }
  }
  if (!plan["coercionErrors"].empty()) {
    std::fprintf(stderr, "%s: %zu coercion errors, the first: %s\n", name, plan["coercionErrors"].size(),
                 plan["coercionErrors"][0].dump().c_str());
    ok = false;
  }
  return ok;
}

// Runs the command `runs` times, checks each plan's counts, and reports the fastest and the
// median call.
void measure(const char* name, const Json& args, std::size_t rows, int runs, const std::vector<Expected>& expected) {
  auto app = std::make_shared<BenchApp>();
  std::vector<double> ms;
  std::size_t answer_bytes = 0;
  for (int i = 0; i < runs; ++i) {
    std::promise<velmorada::dispatch::Answer> replied;
    Json payload = args;  // the shell hands over the arguments it parsed; copying them is not the command's time
    auto t0 = std::chrono::steady_clock::now();
    // The command runs on a thread of its own and replies from there.
    bool handled = velmorada::dispatch::dispatch(
        name, std::move(payload), false, app, [&](velmorada::dispatch::Answer a) { replied.set_value(std::move(a)); });
    velmorada::dispatch::Answer answer = handled ? replied.get_future().get() : velmorada::dispatch::Answer{};
    auto t1 = std::chrono::steady_clock::now();
    if (!handled || !answer.ok) {
      std::fprintf(stderr, "%s failed: %s\n", name, answer.json.substr(0, 300).c_str());
      std::exit(1);
    }
    if (!counts_match(name, answer.json, expected)) std::exit(1);
    answer_bytes = answer.json.size();
    ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
  }
  std::sort(ms.begin(), ms.end());
  std::printf(
      "%s: %zu rows, %zu columns: best %.1f ms, median %.1f ms over %d runs; answer %.1f MiB; peak RSS %ld MiB\n", name,
      rows, args["headers"].size(), ms.front(), ms[ms.size() / 2], runs, static_cast<double>(answer_bytes) / 1048576.0,
      peak_rss_mib());
  std::printf("  counts checked:");
  for (const auto& e : expected) std::printf(" %s %llu", e.field, static_cast<unsigned long long>(e.value));
  std::printf("\n");
  breakdown(name, args, *app);
}

}  // namespace

// Optional argument: the number of products (default 20,000).
int main(int argc, char** argv) {
  const int products = argc > 1 ? std::atoi(argv[1]) : 20000;
  {
    Json args = bench_import_plan::product_args(bench_import_plan::wide_columns(), products, 5);
    std::size_t rows = args["rows"].size();
    std::printf("product arguments built; peak RSS %ld MiB\n", peak_rss_mib());
    // Every product changed and planned, none refused or skipped.
    measure("build_import_plan", args, rows, 5,
            {{"upsertProductCount", static_cast<std::uint64_t>(products)}, {"skippedRows", 0}});
  }
  {
    Json args = collection_args(5000);
    measure("build_collection_import_plan", args, args["rows"].size(), 11, {{"updateCount", 5000}, {"skippedRows", 0}});
  }
  return 0;
}
