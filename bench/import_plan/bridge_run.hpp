#pragma once
// One import-plan call as the window makes it, measured: the bridge message text read as the shell
// reads a message, routed to the dispatcher, run, and answered with the reply text the page
// receives; beside it the reference, `node` parsing the same text (what the page's own JavaScript
// does with such a text). Each runs in a child process of its own, whose time and peak RSS are
// taken when its work is done and before anything checks it.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "wire/json_read.hpp"

namespace bench_import_plan {

using velmorada::Json;

struct Outcome {
  bool ok = false;
  double ms = 0;
  double rss_mib = 0;     // peak RSS of the child (it holds the message text, as the window does)
  double answer_mib = 0;  // size of the reply text, or of the parsed rows for the reference
};

// {"cmd":cmd,"args":args}, with `args` already JSON text.
std::string message_text(std::string_view cmd, std::string_view args);

// The reply's value must pass `check` (which says what differs when it does not) for the outcome
// to count; the check runs after the time and the RSS are taken. `text` is handed over to the
// child's bridge as the shell hands over the message it read.
Outcome through_the_bridge(std::string& text, const std::function<bool(const Json& value)>& check);
// The same in this process, for a profiler; the RSS is this process's peak.
Outcome through_the_bridge_here(std::string& text, const std::function<bool(const Json& value)>& check);

// A child that only holds what this process holds (the message text): the floor of the peak RSS.
// Gives the memory the generator freed back to the system first, so that the children start from
// the text alone.
Outcome idle_child();

// `node` reading `text` from a file and timing JSON.parse of it; ok only when the parsed message's
// "rows" argument holds `rows` rows.
Outcome node_parse(const std::string& text, std::size_t rows);

// One count the plan must show: a bench times only a plan that did the work it claims.
struct Expected {
  const char* field;
  std::uint64_t value;
};
// Whether the plan shows the expected counts and nothing in the lists named (messages the file's
// rows should not have caused); prints what differs.
bool plan_shows(const Json& plan, const std::vector<Expected>& counts, const std::vector<const char*>& empty_lists);

// Load averages over 1, 5 and 15 minutes, as `uptime` prints them.
std::string load_average();

}  // namespace bench_import_plan
