/*
 * Turns a road's JSON section into the replies of the fake store. script_fake lays the section
 * over an optional shared store file, puts named parts in place and builds one Script for each
 * root field. Staged targets are filled in at that time, whereas "$ask:" references wait until a
 * request comes, since they quote earlier requests. For each request, answer picks the state the
 * road has reached and takes that state's next reply. A section found malformed while it is read
 * ends the process.
 */
#include "driver/scripted_fake.hpp"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <vector>

#include "fake/fake_admin.hpp"

namespace velmorada::testing {
namespace {

constexpr std::string_view kAsk = "$ask:";
constexpr std::string_view kStaged = "$staged:";

// Callers count on this not returning: reply_list, for one, would otherwise hand on an empty list,
// and answer takes the list's size minus one.
[[noreturn]] void bad_section(const std::string& why) {
  std::fprintf(stderr, "the road's fake section: %s\n", why.c_str());
  std::exit(2);
}

// One stage of a root field's answers. It is reached once the fields in after have been asked and
// the arguments fit when; a state with both empty is reached from the start.
struct State {
  std::vector<std::string> after;
  Json when = Json::object();  // arguments the request must have, with these values
  std::vector<Json> replies;
  // Counts how often this state has answered. Each state counts for itself, so going back to one
  // resumes where it stopped.
  std::size_t next = 0;
};

// The replies of one root field, in the states it moves through.
struct Script {
  // Guards the next counters, the only part of a script that changes once it is read.
  std::mutex mutex;
  std::vector<State> states;
};

std::vector<Json> reply_list(const Json& answer) {
  // A list means successive replies, so a single reply that is itself a list has to be wrapped in
  // another one.
  if (!answer.is_array()) return {answer};
  if (answer.empty()) bad_section("an empty list of replies");
  return std::vector<Json>(answer.begin(), answer.end());
}

// Staged-upload targets are made once, when the road is read: the fake then accepts their uploads.
void put_staged_targets(FakeAdmin& fake, Json& v) {
  if (v.is_string()) {
    const auto& s = v.get_ref<const std::string&>();
    // s points into v, so the target is computed from it first and only then overwrites v.
    if (s.starts_with(kStaged)) v = fake.staged_upload_target(s.substr(kStaged.size()));
  } else if (v.is_structured()) {
    for (auto& member : v) put_staged_targets(fake, member);
  }
}

std::shared_ptr<Script> read_script(FakeAdmin& fake, Json answer) {
  put_staged_targets(fake, answer);
  auto script = std::make_shared<Script>();
  if (answer.is_object() && answer.contains("$when")) {
    const Json& when = answer["$when"];
    if (!when.is_array() || when.empty()) bad_section("\"$when\" wants a list of {after, data}");
    for (const Json& entry : when) {
      if (!entry.is_object() || !entry.contains("data")) bad_section("a \"$when\" entry without data");
      State state;
      for (const Json& field : entry.value("after", Json::array())) state.after.push_back(field.get<std::string>());
      if (entry.contains("if")) {
        if (!entry["if"].is_object()) bad_section("\"if\" wants an object of arguments");
        state.when = entry["if"];
      }
      // The order of the entries matters, because answer lets the last reached state win.
      state.replies = reply_list(entry["data"]);
      script->states.push_back(std::move(state));
    }
  } else {
    State only;
    only.replies = reply_list(answer);
    script->states.push_back(std::move(only));
  }
  return script;
}

// Replaces each "$ask:FIELD.ARG" with what was asked; answers the first one that was not.
std::optional<std::string> fill_in_asked(Json& v, const std::vector<RecordedRequest>& asked) {
  if (v.is_string()) {
    const auto& s = v.get_ref<const std::string&>();
    // nullopt means nothing is missing, which covers strings that are no reference at all. A
    // returned text is the reference that could not be filled.
    if (!s.starts_with(kAsk)) return std::nullopt;
    std::string ref = s.substr(kAsk.size());
    // "@N" at the end: the N-th such request (from 1) rather than the latest.
    std::size_t nth = 0;
    if (const auto at = ref.rfind('@'); at != std::string::npos) {
      // "$ask:stage.input@2" gives nth 2 and leaves "stage.input". Without a number nth stays 0,
      // which stands for the latest request.
      nth = std::strtoul(ref.c_str() + at + 1, nullptr, 10);
      ref.resize(at);
    }
    // The field ends at the first dot; whatever follows, further dots included, is the argument's
    // name. Only requests that carried this argument are counted for "@N".
    const auto dot = ref.find('.');
    const std::string field = ref.substr(0, dot), arg = dot == std::string::npos ? "" : ref.substr(dot + 1);
    std::vector<const Json*> found;
    for (const auto& r : asked)
      if (r.root_field == field && r.root_arguments.contains(arg)) found.push_back(&r.root_arguments[arg]);
    const Json* pick =
        nth == 0 ? (found.empty() ? nullptr : found.back()) : (nth <= found.size() ? found[nth - 1] : nullptr);
    if (!pick) return s;
    // s refers to the string inside v and is invalid from here on. The picked value lives in the
    // list of requests, so it is not affected.
    v = *pick;
    return std::nullopt;
  }
  if (v.is_structured())
    for (auto& member : v)
      if (auto missing = fill_in_asked(member, asked)) return missing;
  return std::nullopt;
}

// Arguments not named in when are ignored, and an empty when fits every request. A named value
// must be equal as a whole, nested members included.
bool matches(const Json& when, const Json& arguments) {
  for (const auto& [name, value] : when.items())
    if (!arguments.contains(name) || arguments[name] != value) return false;
  return true;
}

FakeReply answer(FakeAdmin& fake, Script& script, const RecordedRequest& request) {
  const auto asked = fake.requests();
  std::map<std::string, std::size_t> times;  // how often each root field was asked
  for (const auto& r : asked) ++times[r.root_field];
  Json data;
  {
    std::lock_guard lock(script.mutex);
    State* now = nullptr;
    for (auto& state : script.states) {
      std::map<std::string, std::size_t> needed;
      // A field listed twice in after must have been asked twice: ["a", "a"] needs times["a"] to
      // be at least 2.
      for (const auto& f : state.after) ++needed[f];
      bool reached = matches(state.when, request.root_arguments);
      for (const auto& [f, n] : needed) reached = reached && times[f] >= n;
      // There is no break, so of several reached states the last in the list answers.
      if (reached) now = &state;
    }
    if (!now)
      return FakeReply::errors(
          {"fake Admin API: no scripted state reached yet for the arguments " + request.root_arguments.dump()});
    // The last reply repeats once the list is used up: with two replies, next 0, 1, 2 picks index
    // 0, 1, 1.
    data = now->replies[std::min(now->next, now->replies.size() - 1)];
    ++now->next;
  }
  // Works on the copy in data, so the script keeps its references and the next request fills them
  // afresh.
  if (auto missing = fill_in_asked(data, asked))
    return FakeReply::errors({"fake Admin API: " + *missing + " was never asked"});
  return FakeReply::data(data);
}

// The store a road names with "store": a JSON file beside it, shared by the roads of one store.
Json read_store(const std::filesystem::path& path) {
  std::ifstream in(path);
  if (!in) bad_section("cannot read the store " + path.string());
  std::ostringstream text;
  text << in.rdbuf();
  auto store = Json::parse(text.str(), nullptr, false);
  if (store.is_discarded() || !store.is_object()) bad_section(path.string() + " is not a JSON object");
  return store;
}

// The store's entries with the road's on top: a root field, file or part the road names is its own.
Json joined(Json shared, const Json& own) {
  // Only the top level is merged: if both define field a, the road's value replaces the store's
  // whole value.
  for (const auto& [name, value] : own.items()) shared[name] = value;
  return shared;
}

// Replaces each {"$part": NAME, ...} with that part, the object's other members laid over it.
void put_parts(const Json& parts, Json& v, int depth = 0) {
  // Depth grows only when a part is entered, not with ordinary nesting, so deep data is fine while
  // a circle soon passes 16.
  if (depth > 16) bad_section("parts that name each other in a circle");
  if (v.is_object() && v.contains("$part")) {
    // Copied, because v is moved from just below and the name is still needed for the lookup and
    // the messages.
    const Json name = v["$part"];
    if (!name.is_string() || !parts.contains(name.get<std::string>())) bad_section("no part named " + name.dump());
    Json over = std::move(v);
    over.erase("$part");
    v = parts[name.get<std::string>()];
    // The part is completed first, since it may itself be built from another part, and only then
    // do the object's own members go on top.
    put_parts(parts, v, depth + 1);
    if (over.empty()) return;
    if (!v.is_object()) bad_section("members laid over the part " + name.dump() + ", which is not an object");
    for (auto& [key, value] : over.items()) {
      put_parts(parts, value, depth);
      v[key] = value;
    }
  } else if (v.is_structured()) {
    for (auto& member : v) put_parts(parts, member, depth);
  }
}

}  // namespace

void script_fake(FakeAdmin& fake, const std::string& section, const std::filesystem::path& road_folder) {
  if (section.empty()) return;
  const auto spec = Json::parse(section, nullptr, false);
  if (spec.is_discarded() || !spec.is_object()) bad_section("not a JSON object");
  if (spec.contains("store") && !spec["store"].is_string()) bad_section("\"store\" wants a file name");
  const Json store =
      spec.contains("store") ? read_store(road_folder / spec["store"].get<std::string>()) : Json::object();
  // Joined before any part is put in, so a part the road redefines also changes the store's
  // entries that name it.
  const Json parts = joined(store.value("parts", Json::object()), spec.value("parts", Json::object()));
  Json graphql = joined(store.value("graphql", Json::object()), spec.value("graphql", Json::object()));
  Json files = joined(store.value("files", Json::object()), spec.value("files", Json::object()));
  put_parts(parts, graphql);
  put_parts(parts, files);
  for (const auto& [field, answer_spec] : graphql.items()) {
    auto script = read_script(fake, answer_spec);
    // The handler shares ownership of the script, which therefore lives on after this function
    // returns. The fake is held by reference only.
    fake.on(field, [&fake, script](const RecordedRequest& r) { return answer(fake, *script, r); });
  }
  for (const auto& [path, body] : files.items()) fake.serve_file(path, body.get<std::string>());
}

}  // namespace velmorada::testing
