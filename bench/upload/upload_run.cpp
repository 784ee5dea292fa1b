// One start_bulk_import of a generated plan in a process of its own, so the benchmark can measure
// this process's peak memory alone. The plan is built straight into the arguments (as the shell
// hands over a parsed message); before the command runs, this prints its resident size then.
//   bench_upload_run --connect-port N --ca-file F BYTES
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

#include "dispatch/dispatcher.hpp"
#include "http/http.hpp"
#include "plan_lines.hpp"
#include "support/invoke.hpp"
#include "support/test_app.hpp"

namespace {

// This process's resident size now, in kB (VmRSS).
long resident_kb() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.starts_with("VmRSS:")) return std::stol(line.substr(6));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace velmorada;
  if (argc != 6) {
    std::cerr << "usage: bench_upload_run --connect-port N --ca-file F BYTES\n";
    return 64;
  }
  http::set_test_routing(http::TestRouting{std::stoi(argv[2]), argv[4]});
  auto app = std::make_shared<testing::TestApp>();
  Json args = Json::object();
  args["domain"] = "test-shop";
  args["token"] = "shpat_bench_upload_token_0";
  args["mutationString"] = "mutation call($input: ProductSetInput!) { productSet(input: $input) { product { id } } }";
  args["jsonlContent"] = bench_upload::plan_lines(std::stoull(argv[5]));  // moved in, not copied
  std::printf("%ld\n", resident_kb());
  std::fflush(stdout);
  auto result = testing::invoke("start_bulk_import", std::move(args), app, std::chrono::seconds(3600));
  std::cout << result.json << std::endl;
  return result.ok ? 0 : 1;
}
