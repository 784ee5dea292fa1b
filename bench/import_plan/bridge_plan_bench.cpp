// build_import_plan as the window sends it: one bridge message text of an exported product file,
// 20,000 products (each a product row and 4 variant rows: 100,000 rows) by 29 columns, every
// product's title edited, with the store lookups the window hands to the plan it shows. The text
// is read as the shell reads a message, routed, planned and answered with the reply text the page
// receives, in a child process of its own; beside it, in the same rounds, `node` parsing the same
// text. Every plan is checked (every product written, nothing refused, skipped or warned about)
// after its time is taken.
//   bench_import_plan_bridge [PRODUCTS [once]]   600,000 rows: PRODUCTS = 120000
// "once" plans a single time in this process, for a profiler.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "bridge_run.hpp"
#include "product_file.hpp"

namespace {

using bench_import_plan::Json;

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const int products = argc > 1 ? std::atoi(argv[1]) : 20000;
  const int variants = 4;
  const std::size_t rows = static_cast<std::size_t>(products) * (variants + 1);
  const auto cols = bench_import_plan::narrow_columns();
  std::string text = bench_import_plan::message_text("build_import_plan",
                                                     bench_import_plan::product_args_text(cols, products, variants));
  // The narrow file's two product metafields go in one metafieldsSet line per product.
  auto check = [&](const Json& plan) {
    return bench_import_plan::plan_shows(plan,
                                         {{"upsertProductCount", static_cast<std::uint64_t>(products)},
                                          {"metafieldsCount", static_cast<std::uint64_t>(products)},
                                          {"skippedRows", 0},
                                          {"skippedUnchangedRows", 0},
                                          {"deleteProductCount", 0}},
                                         {"coercionErrors", "guardWarnings", "notices", "unknownMetafields"}) &&
           plan["actedRowIndices"].size() == rows;
  };
  std::printf("message: %zu rows x %zu columns, %.1f MiB of JSON text; load average %s\n", rows, cols.size(),
              static_cast<double>(text.size()) / 1048576.0, bench_import_plan::load_average().c_str());
  const double floor_mib = bench_import_plan::idle_child().rss_mib;
  if (argc > 2 && std::string_view(argv[2]) == "once") {
    auto o = bench_import_plan::through_the_bridge_here(text, check);
    std::printf("build_import_plan, text to reply text: %.1f ms, peak RSS %.1f MiB, plan %s\n", o.ms, o.rss_mib,
                o.ok ? "checked" : "WRONG");
    return o.ok ? 0 : 1;
  }
  std::printf("%-44s %9s %13s\n", "", "ms", "peak RSS MiB");
  std::printf("%-44s %9s %13.1f\n", "a child that only holds the text", "-", floor_mib);
  std::vector<double> ours_ms, ours_rss, node_ms, node_rss;
  for (int round = 1; round <= 5; ++round) {
    auto ours = bench_import_plan::through_the_bridge(text, check);
    auto ref = bench_import_plan::node_parse(text, rows);
    if (!ours.ok || !ref.ok) {
      std::fprintf(stderr, "round %d failed\n", round);
      return 1;
    }
    std::printf("round %d: %-35s %9.1f %13.1f   (reply %.1f MiB)\n", round, "build_import_plan, text to reply", ours.ms,
                ours.rss_mib, ours.answer_mib);
    std::printf("round %d: %-35s %9.1f %13.1f   load %s\n", round, "node: JSON.parse of the same text", ref.ms,
                ref.rss_mib, bench_import_plan::load_average().c_str());
    ours_ms.push_back(ours.ms);
    ours_rss.push_back(ours.rss_mib);
    node_ms.push_back(ref.ms);
    node_rss.push_back(ref.rss_mib);
  }
  std::printf("median: build_import_plan %.1f ms, %.1f MiB; node's parse %.1f ms, %.1f MiB; ours / node = %.2f\n",
              median(ours_ms), median(ours_rss), median(node_ms), median(node_rss), median(ours_ms) / median(node_ms));
  std::printf("each plan checked: %d products written, %d metafields lines, nothing skipped, refused or warned about\n",
              products, products);
  std::printf("goal: 100,000 rows under 1000 ms and 300 MB; 600,000 rows under 6000 ms and 1.5 GB\n");
  return 0;
}
