#include "csv/row_hash.hpp"

// The plain SHA-256 functions, not the EVP interface: these run the same SHA-NI code, but an
// EVP init and final per row (the provider's dispatch and locks) cost about a quarter as much as
// hashing a row's bytes, and an export hashes every row it writes. The context is set up afresh
// for each digest, so nothing of one row reaches the next.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/sha.h>

#include <algorithm>
#include <optional>
#include <string>

#include "wire/trim.hpp"

namespace velmorada::csv {
namespace {

constexpr char kSeparator = 0x1F;
constexpr char kNameEnd = 0x1E;

// The first 8 digest bytes of `bytes` as 16 lowercase hex digits into `out`; false when the
// digest could not be taken.
bool digest_bytes(std::string_view joined, char* out) {
  static constexpr char kHex[] = "0123456789abcdef";
  SHA256_CTX ctx;
  unsigned char md[SHA256_DIGEST_LENGTH];
  if (SHA256_Init(&ctx) != 1 || SHA256_Update(&ctx, joined.data(), joined.size()) != 1 || SHA256_Final(md, &ctx) != 1)
    return false;
  for (int i = 0; i < 8; ++i) {
    out[2 * i] = kHex[md[i] >> 4];
    out[2 * i + 1] = kHex[md[i] & 0x0F];
  }
  return true;
}

// The fields joined with the separator in a buffer kept per thread, then one digest update: an
// update per field costs more than the copy on rows of short cells.
template <class Field>
bool digest(std::span<const Field> fields, char* out) {
  thread_local std::string joined;
  joined.clear();
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i) joined += kSeparator;
    joined += std::string_view(fields[i]);
  }
  return digest_bytes(joined, out);
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// `cell` with every CR LF as LF, appended to `out`. Cells are appended a run at a time up to
// each CR: nearly none holds one, and byte by byte this was the most costly step of a hashed row.
void append_lf(std::string& out, std::string_view cell) {
  for (std::size_t at = 0; at < cell.size();) {
    const std::size_t cr = cell.find('\r', at);
    if (cr == std::string_view::npos) {
      out.append(cell.substr(at));
      return;
    }
    const bool before_lf = cr + 1 < cell.size() && cell[cr + 1] == '\n';
    out.append(cell.substr(at, cr - at + (before_lf ? 0 : 1)));
    at = cr + 1;
  }
}

// The plain decimal form of a number cell, appended to `out`; false (nothing appended) when the
// text is not an optionally signed run of digits with an optional fraction.
bool append_number(std::string& out, std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  std::size_t point = text.find('.');
  std::string_view whole = text.substr(0, point);
  std::string_view fraction = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
  if (whole.empty() && fraction.empty()) return false;
  if (!std::all_of(whole.begin(), whole.end(), is_digit) || !std::all_of(fraction.begin(), fraction.end(), is_digit))
    return false;
  while (!whole.empty() && whole.front() == '0') whole.remove_prefix(1);
  while (!fraction.empty() && fraction.back() == '0') fraction.remove_suffix(1);
  if (negative && (!whole.empty() || !fraction.empty())) out += '-';
  if (whole.empty()) out += '0';
  else out += whole;
  if (!fraction.empty()) {
    out += '.';
    out += fraction;
  }
  return true;
}

bool ascii_iequals(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return (x >= 'A' && x <= 'Z' ? x + 32 : x) == (y >= 'A' && y <= 'Z' ? y + 32 : y);
         });
}

void append_canonical(std::string& out, std::string_view cell, CellKind kind) {
  if (kind == CellKind::Number) {
    if (append_number(out, wire::trim_view(cell))) return;
  } else if (kind == CellKind::Boolean) {
    std::string_view t = wire::trim_view(cell);
    for (std::string_view b : {"true", "false"})
      if (ascii_iequals(t, b)) {
        out += b;
        return;
      }
  }
  append_lf(out, cell);
}

// A non-empty cell as its name, 0x1E, its canonical text and 0x1F; nothing for an empty one.
void append_cell_part(std::string& out, std::string_view name, std::string_view cell, CellKind kind) {
  if (cell.empty()) return;
  const std::size_t mark = out.size();
  out += name;
  out += kNameEnd;
  const std::size_t value_at = out.size();
  append_canonical(out, cell, kind);
  if (out.size() == value_at) {
    out.resize(mark);
    return;
  }
  out += kSeparator;
}

template <class Field>
std::optional<std::string> digest(std::span<const Field> fields) {
  std::string out(16, '0');
  if (!digest(fields, out.data())) return std::nullopt;
  return out;
}

}  // namespace

std::optional<std::string> row_hash(std::span<const std::string> fields) { return digest(fields); }
std::optional<std::string> row_hash(std::span<const std::string_view> fields) { return digest(fields); }
bool row_hash_into(std::span<const std::string_view> fields, char (&out)[16]) { return digest(fields, out); }

CellKind column_cell_kind(std::string_view header) {
  for (std::string_view n : {"price", "compareAtPrice", "cost", "weight", "inventoryQuantity", "totalInventory",
                             "variantsCount", "position", "ORDER"})
    if (header == n) return CellKind::Number;
  if (header == "taxable") return CellKind::Boolean;
  return CellKind::Text;
}

CellKind metafield_cell_kind(std::string_view type) {
  if (type == "number_integer" || type == "number_decimal") return CellKind::Number;
  if (type == "boolean") return CellKind::Boolean;
  return CellKind::Text;
}

std::string canonical_cell(std::string_view cell, CellKind kind) {
  std::string out;
  append_canonical(out, cell, kind);
  return out;
}

RowFingerprint::RowFingerprint(std::vector<std::string> names) : names_(std::move(names)) {
  by_name_.resize(names_.size());
  for (std::size_t i = 0; i < by_name_.size(); ++i) by_name_[i] = i;
  std::stable_sort(by_name_.begin(), by_name_.end(),
                   [this](std::size_t a, std::size_t b) { return names_[a] < names_[b]; });
}

void RowFingerprint::append_part(std::size_t index, std::string_view cell, CellKind kind, std::string& out) const {
  append_cell_part(out, names_[index], cell, kind);
}

// The parts of the cells in name order.
bool RowFingerprint::hash_into(std::span<const std::string_view> cells, std::span<const CellKind> kinds,
                               char (&out)[kRowHashV2Size],
                               std::span<const std::optional<std::string_view>> parts) const {
  thread_local std::string joined;
  joined.clear();
  for (std::size_t i : by_name_) {
    if (i < parts.size() && parts[i]) joined += *parts[i];
    else if (i < cells.size())
      append_cell_part(joined, names_[i], cells[i], i < kinds.size() ? kinds[i] : CellKind::Text);
  }
  std::copy(kRowHashV2Prefix.begin(), kRowHashV2Prefix.end(), out);
  return digest_bytes(joined, out + kRowHashV2Prefix.size());
}

std::optional<std::string> RowFingerprint::hash(std::span<const std::string_view> cells,
                                                std::span<const CellKind> kinds) const {
  char out[kRowHashV2Size];
  if (!hash_into(cells, kinds, out)) return std::nullopt;
  return std::string(out, kRowHashV2Size);
}

}  // namespace velmorada::csv
