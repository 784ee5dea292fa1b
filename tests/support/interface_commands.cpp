#include "support/interface_commands.hpp"

#include <cctype>
#include <filesystem>
#include <set>

namespace velmorada::testing {
namespace {

// The widest line the bindings are laid out in, as the interface's own files are.
constexpr std::size_t kWidth = 120;

bool word_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == ':'; }

// The type with each mapped name replaced, and the record names it uses added to `records`.
std::string mapped(std::string_view type, const Json& mappings, std::set<std::string>& records) {
  std::string out;
  for (std::size_t i = 0; i < type.size();) {
    if (!word_char(type[i])) {
      out += type[i++];
      continue;
    }
    std::size_t j = i;
    while (j < type.size() && word_char(type[j])) ++j;
    std::string word(type.substr(i, j - i));
    i = j;
    if (auto m = mappings.find(word); m != mappings.end() && m->is_string()) {
      out += m->get<std::string>();
      continue;
    }
    if (std::isupper(static_cast<unsigned char>(word[0]))) records.insert(word);
    out += word;
  }
  // A union with `unknown` in it is `unknown`.
  if (out.starts_with("unknown |") || out.find("| unknown") != std::string::npos) return "unknown";
  return out;
}

// "verify_store" -> "verifyStore".
std::string camel(std::string_view name) {
  std::string out;
  bool upper = false;
  for (char c : name) {
    if (c == '_') {
      upper = true;
      continue;
    }
    out += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
    upper = false;
  }
  return out;
}

std::string member(const SignatureKey& k) { return k.key + (k.optional ? "?: " : ": ") + k.type; }

std::string members(const std::vector<SignatureKey>& keys, std::size_t from) {
  std::string out;
  for (std::size_t i = from; i < keys.size(); ++i) out += (out.empty() ? "" : "; ") + member(keys[i]);
  return out;
}

// How a list is written: its items joined on one line, or each on a line of its own.
struct ListForm {
  std::string_view joiner;  // between the items on one line
  std::string_view ender;   // after each item on a line of its own
  bool padded;              // a space inside the brackets on one line
};
constexpr ListForm kArguments{", ", ",", false};
constexpr ListForm kObject{", ", ",", true};
constexpr ListForm kTypeMembers{"; ", ";", true};

// `head`, the items and `tail` on one line when it fits in the width after `indent` spaces, else
// one item a line, one level deeper.
std::string one_line_or_each(std::size_t indent, const std::string& head, const std::vector<std::string>& items,
                             const std::string& tail, ListForm form) {
  std::string joined;
  for (const auto& item : items) joined += (joined.empty() ? "" : std::string(form.joiner)) + item;
  std::string pad = form.padded && !joined.empty() ? " " : "";
  std::string line = head + pad + joined + pad + tail;
  if (indent + line.size() <= kWidth) return std::string(indent, ' ') + line + "\n";
  std::string out = std::string(indent, ' ') + head + "\n";
  for (const auto& item : items) out += std::string(indent + 2, ' ') + item + std::string(form.ender) + "\n";
  return out + std::string(indent, ' ') + tail + "\n";
}

// The binding of one command: a command of a store takes the store first, as the screens hold it;
// one or two arguments of the command's own are passed as they are, more go in one object.
std::string binding(const dispatch::CommandEntry& entry, const std::vector<SignatureKey>& keys,
                    const std::string& answer) {
  bool of_store = keys.size() >= 2 && keys[0].key == "domain" && keys[0].type == "string" && !keys[0].optional &&
                  keys[1].key == "token" && keys[1].type == "string" && !keys[1].optional;
  std::size_t own = of_store ? 2 : 0;
  bool positional = keys.size() - own <= 2;
  std::vector<std::string> params, object;
  if (of_store) params.push_back("store: StoreAuth");
  for (std::size_t i = own; i < keys.size(); ++i) (positional ? params : object).push_back(member(keys[i]));
  if (!positional) params.push_back("args: { " + members(keys, own) + " }");
  std::vector<std::string> sent;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const std::string& k = keys[i].key;
    sent.push_back(i < own ? k + ": store." + k : positional ? k : k + ": args." + k);
  }
  std::string out = one_line_or_each(0, "export const " + camel(entry.name) + " = (", params, ") =>", kArguments);
  // Laid out a parameter a line, an argument object too wide for its line has a line per key.
  if (std::string wide = positional ? "" : "  " + params.back() + ",\n"; wide.size() > kWidth + 1) {
    if (auto at = out.find(wide); at != std::string::npos)
      out.replace(at, wide.size(), one_line_or_each(2, "args: {", object, "},", kTypeMembers));
  }
  return out + one_line_or_each(2, "invoke<" + answer + ">('" + std::string(entry.name) + "', {", sent, "});", kObject);
}

// The argument keys and answer of a command bound by hand, as a member of LargeCommands.
std::string large_member(const dispatch::CommandEntry& entry, const std::vector<SignatureKey>& keys,
                         const std::string& answer) {
  std::vector<std::string> items;
  for (const auto& k : keys) items.push_back(member(k));
  return "  " + std::string(entry.name) + ": {\n" + one_line_or_each(4, "args: {", items, "};", kTypeMembers) +
         "    answer: " + answer + ";\n  };\n";
}

}  // namespace

Result<std::vector<SignatureKey>> signature_keys(const dispatch::CommandEntry& entry) {
  std::vector<SignatureKey> out;
  std::string_view text = entry.signature.args;
  while (!text.empty()) {
    auto end = text.find("; ");
    std::string_view one = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 2);
    auto colon = one.find(": ");
    if (colon == std::string_view::npos || colon == 0 || colon + 2 == one.size())
      return fail("unreadable argument `" + std::string(one) + "` of " + std::string(entry.name));
    SignatureKey k;
    std::string_view key = one.substr(0, colon);
    if (key.back() == '?') {
      k.optional = true;
      key.remove_suffix(1);
    }
    k.key = std::string(key);
    k.type = std::string(one.substr(colon + 2));
    out.push_back(std::move(k));
  }
  return out;
}

Result<std::string> interface_commands_ts(const Json& typegen) {
  static const Json kNone = Json::object();
  const Json* found = typegen.is_object() && typegen.contains("type_mappings") ? &typegen["type_mappings"] : &kNone;
  const Json& mappings = found->is_object() ? *found : kNone;
  std::set<std::string> records;
  std::string bindings, large;
  for (const dispatch::CommandEntry& entry : dispatch::command_table()) {
    auto keys = signature_keys(entry);
    if (!keys) return std::unexpected(std::move(keys.error()));
    if (entry.signature.answer.empty()) return fail("no answer type for " + std::string(entry.name));
    for (SignatureKey& k : *keys) k.type = mapped(k.type, mappings, records);
    std::string answer = mapped(entry.signature.answer, mappings, records);
    if (entry.signature.large) large += large_member(entry, *keys, answer);
    else bindings += "\n" + binding(entry, *keys, answer);
  }
  std::string imports;
  for (const std::string& r : records) imports += "  " + r + ",\n";
  return "// Written by scripts/gen-records.sh from the native command table's signatures; do not edit.\n"
         "// One binding per command: it sends exactly the argument keys the command reads and adds\n"
         "// nothing (no retry, no time-out, no caching, no checking); a failure rejects with the\n"
         "// command's error text.\n"
         "import { invoke } from '../bridge';\n"
         "import type {\n" +
         imports +
         "} from './records';\n"
         "\n"
         "/** What a command of a store needs of it. */\n"
         "export interface StoreAuth {\n"
         "  domain: string;\n"
         "  token: string;\n"
         "}\n" +
         bindings +
         "\n"
         "/**\n"
         " * The commands whose arguments or answer can run to hundreds of megabytes: their argument keys\n"
         " * and answer. lib/commands.ts binds them, sending them in steps.\n"
         " */\n"
         "export interface LargeCommands {\n" +
         large + "}\n";
}

std::string configured_commands_path(std::string_view config_path, const Json& typegen) {
  if (!typegen.is_object() || !typegen.contains("output_path") || !typegen["output_path"].is_string()) return {};
  std::filesystem::path dir = std::filesystem::path(config_path).parent_path();
  if (typegen.contains("project_path") && typegen["project_path"].is_string())
    dir /= typegen["project_path"].get<std::string>();
  return (dir / typegen["output_path"].get<std::string>() / "commands.ts").lexically_normal().string();
}

}  // namespace velmorada::testing
