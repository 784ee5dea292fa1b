#include "dispatch/dispatcher.hpp"

#include <malloc.h>

#include <cstddef>
#include <exception>
#include <thread>
#include <utility>
#include <variant>
#include <vector>

#include <fmt/format.h>

#include "dispatch/command_table.hpp"
#include "log/log.hpp"
#include "wire/answer.hpp"

namespace velmorada::dispatch {
namespace {

// Span fields that identify an invocation without revealing a secret: the token only by its length.
std::vector<log::Field> span_fields(const args::Args& args) {
  std::vector<log::Field> fields;
  // Argument keys are camelCase; log fields are snake_case.
  static const std::pair<const char*, const char*> kIdentifying[] = {{"domain", "domain"},
                                                                     {"storeId", "store_id"},
                                                                     {"opId", "op_id"},
                                                                     {"resourceType", "resource_type"},
                                                                     {"targetLocale", "target_locale"},
                                                                     {"shop", "shop"}};
  for (const auto& [key, field] : kIdentifying) {
    const Json* v = args.first(key);
    if (v && v->is_string()) fields.push_back({field, log::quoted(v->get<std::string>())});
  }
  const Json* tok = args.first("token");
  if (tok && tok->is_string())
    fields.push_back({"token_len", std::to_string(tok->get_ref<const std::string&>().size())});
  return fields;
}

// Arguments past this size are given back to the system once released (see release()).
constexpr std::size_t kLargeArguments = std::size_t{8} << 20;

// Drops the arguments. An import plan's are hundreds of megabytes in small pieces, which the
// allocator keeps for later once freed; handed back to the system now, the answer, as large, does
// not come on top of them.
void release(Json& payload) { payload = Json(); }
void release(args::ArgsText& payload) {
  const bool large = payload.message && payload.message->size() >= kLargeArguments;
  payload = args::ArgsText();
  if (large) malloc_trim(0);
}

args::Args make_args(const CommandEntry& entry, const Json& payload, bool bytes) {
  return args::Args(entry.name, &payload, bytes);
}
args::Args make_args(const CommandEntry& entry, const args::ArgsText& payload, bool) {
  return args::Args(entry.name, &payload);
}

// Runs one command to completion and turns every outcome, exceptions included, into an answer.
// The arguments are released once the command has returned, before its answer is written: an
// import plan's arguments and its answer are each hundreds of megabytes.
template <class Payload>
Answer run_command(const CommandEntry& entry, Payload& payload, bool bytes, app::App& app) {
  auto reader = std::make_unique<args::Args>(make_args(entry, payload, bytes));
  log::Span span(std::string(entry.name), span_fields(*reader));
  try {
    return std::visit(
        [&](auto fn) {
          auto r = fn(*reader, app);
          reader.reset();
          release(payload);
          if (!r) return wire::error_answer(r.error().display());
          return wire::ok_answer(std::move(*r));
        },
        entry.fn.call);
  } catch (const std::exception& e) {
    log::error("velmorada_lib", "command failed unexpectedly", {{"error", log::quoted(e.what())}});
    return wire::error_answer(e.what());
  } catch (...) {
    return wire::error_answer("internal error");
  }
}

// Runs `entry` with the arguments `args` holds, now or on a thread of its own.
template <class Payload>
void run_entry(const CommandEntry& entry, Payload args, bool bytes, std::shared_ptr<app::App> app, Reply reply) {
  if (entry.sync) {
    reply(run_command(entry, args, bytes, *app));
    return;
  }
  // Each async command gets its own thread, so none waits behind another (a connect may wait minutes).
  std::thread([&entry, bytes, args = std::move(args), app = std::move(app), reply = std::move(reply)]() mutable {
    reply(run_command(entry, args, bytes, *app));
  }).detach();
}

}  // namespace

bool dispatch(std::string_view name, Json args, bool bytes, std::shared_ptr<app::App> app, Reply reply) {
  const CommandEntry* entry = find_command(name);
  if (!entry) return false;
  run_entry(*entry, std::move(args), bytes, std::move(app), std::move(reply));
  return true;
}

bool dispatch(std::string_view name, args::ArgsText args, std::shared_ptr<app::App> app, Reply reply) {
  const CommandEntry* entry = find_command(name);
  if (!entry) return false;
  run_entry(*entry, std::move(args), false, std::move(app), std::move(reply));
  return true;
}

std::string not_found_text(std::string_view name) { return fmt::format("Command {} not found", name); }

}  // namespace velmorada::dispatch
