// velmorada-invoke NAME JSON: runs one command through the real dispatcher and prints its answer.
// JSON `-` reads the argument from standard input instead (large plans exceed the command line).
// Exit 0 with the JSON result on standard output; exit 1 with the error text as a JSON string;
// exit 2 when the name is not a command. Test-only options route HTTPS to a local server.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "http/http.hpp"
#include "support/invoke.hpp"
#include "support/test_app.hpp"

namespace {

void usage() {
  std::cerr << "usage: velmorada-invoke [--connect-port N --ca-file FILE] [--data-dir DIR] [--config JSON]\n"
               "                        [--notify-log FILE] [--opener COMMAND] NAME JSON|-\n";
  std::exit(64);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace velmorada;
  auto app = std::make_shared<testing::TestApp>();
  http::TestRouting routing;
  std::string notify_log, opener;
  int i = 1;
  for (; i < argc && std::string(argv[i]).starts_with("--"); i += 2) {
    std::string opt = argv[i];
    if (i + 1 >= argc) usage();
    std::string val = argv[i + 1];
    if (opt == "--connect-port") routing.port = std::stoi(val);
    else if (opt == "--ca-file") routing.ca_file = val;
    else if (opt == "--data-dir") app->data_dir = val;
    else if (opt == "--config") app->config = Json::parse(val);
    else if (opt == "--notify-log") notify_log = val;
    else if (opt == "--opener") opener = val;
    else usage();
  }
  if (argc - i != 2) usage();
  if (routing.port) http::set_test_routing(routing);
  if (!opener.empty()) {
    // The URL goes to the opener command as its one argument, without a shell in between.
    app->opener = [opener](const std::string& url) {
      std::string cmd = opener + " '" + url + "' &";
      for (char c : url)
        if (c == '\'') return;  // our own URLs never hold quotes
      if (std::system(cmd.c_str()) != 0) std::cerr << "opener failed\n";
    };
  }
  std::string name = argv[i];
  std::string text = argv[i + 1];
  if (text == "-") text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
  auto args = wire::parse(text);
  text = std::string();
  if (!args) {
    std::cerr << "JSON argument does not parse: " << args.error() << "\n";
    return 64;
  }
  auto result = testing::invoke(name, std::move(*args), app, std::chrono::seconds(3600));
  if (!notify_log.empty()) {
    std::ofstream log(notify_log, std::ios::app);
    for (const auto& n : app->notifications()) log << Json({{"title", n.title}, {"body", n.body}}).dump() << "\n";
  }
  if (!result.handled) {
    std::cout << Json(not_found_text(name)).dump() << std::endl;
    return 2;
  }
  std::cout << result.json << std::endl;
  return result.ok ? 0 : 1;
}
