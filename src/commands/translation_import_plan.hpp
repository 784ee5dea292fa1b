#pragma once
// build_translation_import_plan: reads the live translatable content of every resource of the
// type (for the digests every translation must carry) and the shop's markets, then turns the
// edited translations CSV into one bulk translationsRegister step (see import_plan_core.hpp).
#include <string>
#include <string_view>

#include "app/app.hpp"
#include "args/args.hpp"
#include "error/error.hpp"
#include "translations/import_plan_core.hpp"

namespace velmorada::commands::translation_import_plan {

inline constexpr std::string_view kTarget = "velmorada_lib::commands::translation_import_plan";
inline constexpr int kDigestPageSize = 250;

// Every resource of the type, page after page; the first failing page ends it with its error.
Result<translations::DigestMap> fetch_digest_map(std::string_view domain, const std::string& token,
                                                 std::string_view resource_type, std::string_view target_locale);

// Command {domain, token, resourceType, targetLocale, headers, rows} -> TranslationImportPlan.
Result<Json> build_translation_import_plan(const args::Args& args, app::App& app);

}  // namespace velmorada::commands::translation_import_plan
