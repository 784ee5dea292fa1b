#include "dispatch/dispatch.hpp"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include <fmt/format.h>

#include "commands/bulk.hpp"
#include "commands/categories.hpp"
#include "commands/collection_import_plan.hpp"
#include "commands/collection_membership.hpp"
#include "commands/collections.hpp"
#include "commands/connect.hpp"
#include "commands/download.hpp"
#include "commands/export.hpp"
#include "commands/filled_columns.hpp"
#include "commands/image_probe.hpp"
#include "commands/import.hpp"
#include "commands/import_plan.hpp"
#include "commands/inspect.hpp"
#include "commands/inspect_shop.hpp"
#include "commands/markets.hpp"
#include "commands/metafields.hpp"
#include "commands/metaobjects.hpp"
#include "commands/product_resolution.hpp"
#include "commands/products.hpp"
#include "commands/secrets.hpp"
#include "commands/translation_import_plan.hpp"
#include "commands/translations.hpp"
#include "commands/translations_bulk.hpp"
#include "commands/verify.hpp"
#include "csv/part_files.hpp"
#include "dispatch/args.hpp"
#include "log/log.hpp"
#include "log/sinks.hpp"
#include "translations/cache_files.hpp"
#include "version.hpp"
#include "wire/json_write.hpp"

namespace velmorada::dispatch {
namespace {

// The command table, in registration order. The two import planners run on a thread of their own
// like the async commands, though nothing in them waits: a plan of a few hundred thousand rows
// takes seconds, and on the event-loop thread it would freeze the window.
const std::array<CommandEntry, 41> kCommands{{
    {"verify_store", false, commands::verify::verify_store},
    {"get_bulk_operations", false, commands::bulk::get_bulk_operations},
    {"get_product_metafield_definitions", false, commands::metafields::get_product_metafield_definitions},
    {"get_collection_metafield_definitions", false, commands::metafields::get_collection_metafield_definitions},
    {"get_variant_metafield_definitions", false, commands::metafields::get_variant_metafield_definitions},
    {"search_products", false, commands::products::search_products},
    {"resolve_product_handles", false, commands::products::resolve_product_handles},
    {"resolve_variant_products", false, commands::products::resolve_variant_products},
    {"resolve_product_variants", false, commands::products::resolve_product_variants},
    {"resolve_product_media", false, commands::products::resolve_product_media},
    {"connect_shopify", false, commands::connect::connect_shopify},
    {"cancel_connect", true, commands::connect::cancel_connect},
    {"save_token", true, commands::secrets::save_token},
    {"load_token", true, commands::secrets::load_token},
    {"load_all_tokens", true, commands::secrets::load_all_tokens},
    {"delete_token", true, commands::secrets::delete_token},
    {"start_bulk_collection_export", false, commands::collections::start_bulk_collection_export},
    {"start_bulk_export", false, commands::exports::start_bulk_export},
    {"start_bulk_import", false, commands::imports::start_bulk_import},
    {"build_collection_import_plan", false, commands::collection_import_plan::build_collection_import_plan},
    {"build_import_plan", false, commands::import_plan::build_import_plan, true},
    {"build_translation_import_plan", false, commands::translation_import_plan::build_translation_import_plan},
    {"download_bulk_csv", false, commands::download::download_bulk_csv},
    {"inspect_bulk_result", false, commands::inspect::inspect_bulk_result},
    {"list_metaobject_definitions", false, commands::metaobjects::list_metaobject_definitions},
    {"list_markets", false, commands::markets::list_markets},
    {"fetch_metaobjects", false, commands::metaobjects::fetch_metaobjects},
    {"cancel_bulk_operation", false, commands::bulk::cancel_bulk_operation},
    {"list_shop_locales", false, commands::translations::list_shop_locales},
    {"fetch_translatable_resources", false, commands::translations::fetch_translatable_resources},
    {"register_translations", false, commands::translations::register_translations},
    {"remove_translations", false, commands::translations::remove_translations},
    {"get_access_scopes", false, commands::inspect_shop::get_access_scopes},
    {"start_translations_bulk_export", false, commands::translations_bulk::start_translations_bulk_export},
    {"prepare_translations_download", false, commands::translations_bulk::prepare_translations_download},
    {"write_translations_csv_filtered", false, commands::translations_bulk::write_translations_csv_filtered},
    {"resolve_taxonomy_categories", false, commands::categories::resolve_taxonomy_categories},
    {"probe_max_image_count", false, commands::image_probe::probe_max_image_count},
    {"read_collection_members", false, commands::collection_membership::read_collection_members},
    {"apply_collection_membership", false, commands::collection_membership::apply_collection_membership},
    {"resolve_filled_columns", false, commands::filled_columns::resolve_filled_columns},
}};

// Span fields that identify an invocation without revealing a secret: the token only by its length.
std::vector<log::Field> span_fields(const Args& args) {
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

Answer error_answer(const std::string& text) { return {false, Json(text).dump()}; }

Args make_args(const CommandEntry& entry, const Json& payload, bool bytes) { return Args(entry.name, &payload, bytes); }
Args make_args(const CommandEntry& entry, const ArgsText& payload, bool) { return Args(entry.name, &payload); }

// Runs one command to completion and turns every outcome, exceptions included, into an answer.
// The arguments are released once the command has returned, before its answer is written: an
// import plan's arguments and its answer are each hundreds of megabytes.
template <class Payload>
Answer run_command(const CommandEntry& entry, Payload& payload, bool bytes, App& app) {
  auto reader = std::make_unique<Args>(make_args(entry, payload, bytes));
  log::Span span(std::string(entry.name), span_fields(*reader));
  try {
    Result<Json> r = entry.fn(*reader, app);
    reader.reset();
    payload = Payload();
    if (!r) return error_answer(r.error().display());
    return {true, wire::write_json(*r)};
  } catch (const std::exception& e) {
    log::error("velmorada_lib", "command failed unexpectedly", {{"error", log::quoted(e.what())}});
    return error_answer(e.what());
  } catch (...) {
    return error_answer("internal error");
  }
}

[[noreturn]] void fatal(const std::string& message) {
  std::fprintf(stderr, "fatal: %s\n", message.c_str());
  std::fflush(stderr);
  std::_Exit(101);
}

// Keeps the background writer alive for the life of the process; never released.
std::shared_ptr<log::Sink> g_log_guard;

}  // namespace

// The shortest and longest command names, so a name of any other length is refused without comparing.
constexpr std::pair<std::size_t, std::size_t> name_length_bounds() {
  std::size_t shortest = kCommands.front().name.size(), longest = shortest;
  for (const auto& e : kCommands) {
    shortest = std::min(shortest, e.name.size());
    longest = std::max(longest, e.name.size());
  }
  return {shortest, longest};
}
constexpr auto kNameLengths = name_length_bounds();

const CommandEntry* find_command(std::string_view name) {
  if (name.size() < kNameLengths.first || name.size() > kNameLengths.second) return nullptr;
  for (const auto& e : kCommands)
    if (e.name == name) return &e;
  return nullptr;
}

std::string not_found_text(std::string_view name) { return fmt::format("Command {} not found", name); }

namespace {

// Runs `entry` with the arguments `args` holds, now or on a thread of its own.
template <class Payload>
void run_entry(const CommandEntry& entry, Payload args, bool bytes, std::shared_ptr<App> app, Reply reply) {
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

bool dispatch(std::string_view name, Json args, bool bytes, std::shared_ptr<App> app, Reply reply) {
  const CommandEntry* entry = find_command(name);
  if (!entry) return false;
  run_entry(*entry, std::move(args), bytes, std::move(app), std::move(reply));
  return true;
}

bool dispatch(std::string_view name, ArgsText args, std::shared_ptr<App> app, Reply reply) {
  const CommandEntry* entry = find_command(name);
  if (!entry) return false;
  run_entry(*entry, std::move(args), false, std::move(app), std::move(reply));
  return true;
}

void setup(App& app) {
  auto log_dir = app.app_log_dir();
  std::optional<log::Filter> filter;
  if (const char* env = std::getenv(log::kFilterEnvVar)) filter = log::Filter::parse(env);
  if (!filter) filter = log::Filter::default_filter();

  std::shared_ptr<log::Sink> sink;
  bool colour = false;
  if (log_dir) {
    auto file = log::HourlyFileSink::open(*log_dir, "velmorada", log::Clock::now());
    if (!file) fatal(file.error().text);
    sink = std::make_shared<log::QueueSink>(std::move(*file), log::kLogQueueLines);
    g_log_guard = sink;
  } else {
    sink = std::make_shared<log::StdoutSink>();
    colour = true;
  }
  if (!log::install(*filter, sink, colour)) fatal("failed to set global default subscriber: already installed");

  log::info("velmorada_lib", "velmorada starting", {{"version", log::quoted(kVersion)}});
  translations::sweep_stale_translation_temps();
  if (auto data_dir = app.app_data_dir()) {
    csv::note_folders_in(*data_dir / "part-folders");
    csv::sweep_noted_folders();
  }
}

}  // namespace velmorada::dispatch
