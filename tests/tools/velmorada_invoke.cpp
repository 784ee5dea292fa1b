// velmorada-invoke NAME JSON: runs one command through the real dispatcher and prints its answer.
// JSON `-` reads the argument from standard input instead (large plans exceed the command line).
// Exit 0 with the JSON result on standard output; exit 1 with the error text as a JSON string;
// exit 2 when the name is not a command. Test-only options route HTTPS to a local server.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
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

// All of standard input, read in large blocks: a plan of hundreds of MB read a character at a time
// through the stream library costs more than planning it. False when a read fails.
bool read_stdin(std::string& into) {
  constexpr std::size_t kBlock = 1 << 20;
  into.clear();
  for (;;) {
    const std::size_t at = into.size();
    into.resize(at + kBlock);
    const ssize_t n = ::read(STDIN_FILENO, into.data() + at, kBlock);
    if (n < 0 && errno == EINTR) {
      into.resize(at);
      continue;
    }
    into.resize(at + static_cast<std::size_t>(n > 0 ? n : 0));
    if (n <= 0) return n == 0;
  }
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
  if (text == "-" && !read_stdin(text)) {
    std::cerr << "reading standard input failed\n";
    return 64;
  }
  auto args = wire::parse(text);
  text = std::string();
  if (!args) {
    std::cerr << "JSON argument does not parse: " << args.error().text << "\n";
    return 64;
  }
  auto result = testing::invoke(name, std::move(*args), app, std::chrono::seconds(3600));
  if (!notify_log.empty()) {
    std::ofstream log(notify_log, std::ios::app);
    for (const auto& n : app->notifications()) log << Json({{"title", n.title}, {"body", n.body}}).dump() << "\n";
  }
  if (!result.handled) {
    std::cout << Json(dispatch::not_found_text(name)).dump() << std::endl;
    return 2;
  }
  std::cout << result.json << std::endl;
  return result.ok ? 0 : 1;
}
