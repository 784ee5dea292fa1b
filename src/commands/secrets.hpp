#pragma once
// The token store: every connected store's access token in one credential-store entry (service
// "velmorada", user "tokens"), a JSON object from store id to token. Four synchronous commands, each
// holding one process-wide lock across its read-modify-write of the entry.
#include <expected>
#include <string>
#include <string_view>
#include <unordered_map>

#include "app/app.hpp"
#include "args/args.hpp"
#include "error/error.hpp"
#include "keyring/keyring_entry.hpp"

namespace velmorada::commands::secrets {

// Store id -> access token. No order is defined.
using StoredTokens = std::unordered_map<std::string, std::string>;

inline constexpr std::string_view kService = "velmorada";
inline constexpr std::string_view kUser = "tokens";

// The description the entry is filed under in the kernel's key service ("velmorada:tokens").
std::string entry_description();
// Tests only: file the entry under another description, so a developer's real tokens are never
// touched. An empty text goes back to the real entry.
void use_entry_description_for_tests(std::string description);

Result<keyring::Entry> entry();
// The stored map; empty when there is no entry yet.
Result<StoredTokens> read_map(const keyring::Entry& e);
Result<void> write_map(const keyring::Entry& e, const StoredTokens& map);

// Exactly one JSON object of strings (white space around it allowed); a repeated id keeps the later token.
Result<StoredTokens> decode_map(std::string_view text);

}  // namespace velmorada::commands::secrets

namespace velmorada::commands::secrets {
Result<Json> save_token(const args::Args& args, app::App& app);       // {storeId, token} -> null
Result<Json> load_token(const args::Args& args, app::App& app);       // {storeId} -> token or null
Result<Json> load_all_tokens(const args::Args& args, app::App& app);  // {} -> {storeId: token}
Result<Json> delete_token(const args::Args& args, app::App& app);     // {storeId} -> null
}  // namespace velmorada::commands::secrets
