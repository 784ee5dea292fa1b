/*
 * Builds the text by appending numbered products, one a line, with nothing random in them, so the
 * size alone decides the result.
 */
#include "plan_lines.hpp"

#include <fmt/format.h>

namespace bench_upload {

std::string plan_lines(std::size_t bytes) {
  std::string out;
  // The last line may run past `bytes`; the spare 512 holds it without a reallocation.
  out.reserve(bytes + 512);
  for (std::size_t n = 1; out.size() < bytes; ++n)
    fmt::format_to(
        std::back_inserter(out),
        R"({{"input":{{"id":"gid://shopify/Product/{0}","title":"Product \"number\" {0}",)"
        R"("descriptionHtml":"<p>A fine product, number {0}, made with care.</p>","vendor":"Vendor {1}",)"
        R"("tags":["summer","cotton","sale"],"variants":[{{"optionValues":[{{"optionName":"Title","name":"Default Title"}}],)"
        R"("price":"19.99","sku":"SKU-{0}-1"}}]}}}})"
        "\n",
        n, n % 50);
  return out;
}

}  // namespace bench_upload
