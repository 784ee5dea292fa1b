// One download_bulk_csv run in a process of its own, set up as the application sets itself up
// (logging with the default filter into rolling files), so the benchmark can measure this
// process's time and peak memory alone.
//   bench_download_run --connect-port N --ca-file F --data-dir D --log-dir L ARGS_JSON
#include <cstdio>
#include <iostream>
#include <string>

#include "dispatch/setup.hpp"
#include "http/http.hpp"
#include "support/invoke.hpp"
#include "support/test_app.hpp"

int main(int argc, char** argv) {
  using namespace velmorada;
  auto app = std::make_shared<testing::TestApp>();
  http::TestRouting routing;
  int i = 1;
  for (; i + 1 < argc && std::string(argv[i]).starts_with("--"); i += 2) {
    std::string opt = argv[i], val = argv[i + 1];
    if (opt == "--connect-port") routing.port = std::stoi(val);
    else if (opt == "--ca-file") routing.ca_file = val;
    else if (opt == "--data-dir") app->data_dir = val;
    else if (opt == "--log-dir") app->log_dir = val;
  }
  if (i + 1 != argc) {
    std::cerr << "usage: bench_download_run [options] ARGS_JSON\n";
    return 64;
  }
  http::set_test_routing(routing);
  if (!app->log_dir.empty()) dispatch::setup(*app);
  auto args = wire::parse(argv[i]);
  if (!args) return 64;
  auto result = testing::invoke("download_bulk_csv", *args, app, std::chrono::seconds(3600));
  std::cout << result.json << std::endl;
  return result.ok ? 0 : 1;
}
