#include "csv/row_hash.hpp"

// The plain SHA-256 functions, not the EVP interface: these run the same code, but an
// EVP init and final per row (the provider's dispatch and locks) cost about a quarter as much as
// hashing a row's bytes, and an export hashes every row it writes. The context is set up afresh
// for each digest, so nothing of one row reaches the next.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/sha.h>

#include <algorithm>
#include <cstring>
#include <numeric>
#include <optional>
#include <string>

#include "csv/sha256_lanes.hpp"
#include "wire/short_bytes.hpp"
#include "wire/trim.hpp"

namespace velmorada::csv {
namespace {

constexpr char kSeparator = 0x1F;
constexpr char kNameEnd = 0x1E;

// The first 8 bytes of a digest as 16 lowercase hex digits into `out`.
void put_hex(const unsigned char* md, char* out) {
  static constexpr char kHex[] = "0123456789abcdef";
  for (int i = 0; i < 8; ++i) {
    out[2 * i] = kHex[md[i] >> 4];
    out[2 * i + 1] = kHex[md[i] & 0x0F];
  }
}

// The first 8 digest bytes of `bytes` as 16 lowercase hex digits into `out`; false when the
// digest could not be taken.
bool digest_bytes(std::string_view joined, char* out) {
  SHA256_CTX ctx;
  unsigned char md[SHA256_DIGEST_LENGTH];
  if (SHA256_Init(&ctx) != 1 || SHA256_Update(&ctx, joined.data(), joined.size()) != 1 || SHA256_Final(md, &ctx) != 1)
    return false;
  put_hex(md, out);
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

// Whether every byte of `text` is a decimal digit. A loop of its own: std::all_of took the test
// as a pointer to a function and called it for every byte of every number cell.
bool all_digits(std::string_view text) {
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

// `cell` with every CR LF as LF, written at `at`; answers the end. Cells are copied a run at a
// time up to each CR: nearly none holds one, and byte by byte this was the most costly step of a
// hashed row. A short cell without one, most of them, is tested and copied as words.
char* put_lf(char* at, std::string_view cell) {
  if (cell.size() <= 16 && !wire::short_has(cell.data(), cell.size(), '\r')) {
    wire::copy_bytes(at, cell.data(), cell.size());
    return at + cell.size();
  }
  while (!cell.empty()) {
    const void* cr = std::memchr(cell.data(), '\r', cell.size());
    if (!cr) {
      std::memcpy(at, cell.data(), cell.size());
      return at + cell.size();
    }
    const auto k = static_cast<std::size_t>(static_cast<const char*>(cr) - cell.data());
    const bool before_lf = k + 1 < cell.size() && cell[k + 1] == '\n';
    const std::size_t run = k + (before_lf ? 0 : 1);
    std::memcpy(at, cell.data(), run);
    at += run;
    cell.remove_prefix(k + 1);
  }
  return at;
}

char* put(char* at, std::string_view text) {
  wire::copy_bytes(at, text.data(), text.size());
  return at + text.size();
}

// The plain decimal form of a number cell, written at `at`; answers its end, or null (nothing
// written) when the text is not an optionally signed run of digits with an optional fraction.
// It is at most one byte longer than the text (".5" is "0.5").
char* put_number(char* at, std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  std::size_t point = text.find('.');
  std::string_view whole = text.substr(0, point);
  std::string_view fraction = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
  if (whole.empty() && fraction.empty()) return nullptr;
  if (!all_digits(whole) || !all_digits(fraction)) return nullptr;
  while (!whole.empty() && whole.front() == '0') whole.remove_prefix(1);
  while (!fraction.empty() && fraction.back() == '0') fraction.remove_suffix(1);
  if (negative && (!whole.empty() || !fraction.empty())) *at++ = '-';
  if (whole.empty()) *at++ = '0';
  else at = put(at, whole);
  if (!fraction.empty()) {
    *at++ = '.';
    at = put(at, fraction);
  }
  return at;
}

bool ascii_iequals(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return (x >= 'A' && x <= 'Z' ? x + 32 : x) == (y >= 'A' && y <= 'Z' ? y + 32 : y);
         });
}

// At most kCanonicalGrowth bytes longer than the cell.
constexpr std::size_t kCanonicalGrowth = 1;

char* put_canonical(char* at, std::string_view cell, CellKind kind) {
  if (kind == CellKind::Number) {
    if (char* end = put_number(at, wire::trim_view(cell))) return end;
  } else if (kind == CellKind::Boolean) {
    std::string_view t = wire::trim_view(cell);
    for (std::string_view b : {"true", "false"})
      if (ascii_iequals(t, b)) return put(at, b);
  }
  return put_lf(at, cell);
}

// The most a cell's part takes: its name, 0x1E, its canonical text and 0x1F.
std::size_t part_room(std::string_view name, std::string_view cell) {
  return cell.empty() ? 0 : name.size() + cell.size() + kCanonicalGrowth + 2;
}

// A non-empty cell as its name, 0x1E, its canonical text and 0x1F, written at `at` (which has
// part_room for it); nothing for an empty one, or one whose canonical text is empty. Answers the end.
char* put_cell_part(char* at, std::string_view name, std::string_view cell, CellKind kind) {
  if (cell.empty()) return at;
  char* const mark = at;
  at = put(at, name);
  *at++ = kNameEnd;
  char* const value_at = at;
  at = put_canonical(at, cell, kind);
  if (at == value_at) return mark;
  *at++ = kSeparator;
  return at;
}

void append_cell_part(std::string& out, std::string_view name, std::string_view cell, CellKind kind) {
  out.resize_and_overwrite(out.size() + part_room(name, cell), [&, start = out.size()](char* text, std::size_t) {
    return static_cast<std::size_t>(put_cell_part(text + start, name, cell, kind) - text);
  });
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
  out.resize_and_overwrite(cell.size() + kCanonicalGrowth, [&](char* text, std::size_t) {
    return static_cast<std::size_t>(put_canonical(text, cell, kind) - text);
  });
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

bool RowFingerprint::hash_into(std::span<const std::string_view> cells, std::span<const CellKind> kinds,
                               char (&out)[kRowHashV2Size],
                               std::span<const std::optional<std::string_view>> parts) const {
  thread_local std::string joined;
  joined.clear();
  append_text(cells, kinds, joined, parts);
  std::copy(kRowHashV2Prefix.begin(), kRowHashV2Prefix.end(), out);
  return digest_bytes(joined, out + kRowHashV2Prefix.size());
}

// The parts of the cells in name order, written in one go into room made once for the row at its
// longest: appending them piece by piece, each append checking and growing the text, cost more
// than the copying itself.
void RowFingerprint::append_text(std::span<const std::string_view> cells, std::span<const CellKind> kinds,
                                 std::string& out, std::span<const std::optional<std::string_view>> parts) const {
  auto part = [&](std::size_t i) { return i < parts.size() && parts[i] ? &*parts[i] : nullptr; };
  std::size_t room = 0;
  for (std::size_t i : by_name_) {
    if (const std::string_view* p = part(i)) room += p->size();
    else if (i < cells.size()) room += part_room(names_[i], cells[i]);
  }
  out.resize_and_overwrite(out.size() + room, [&, start = out.size()](char* text, std::size_t) {
    char* at = text + start;
    for (std::size_t i : by_name_) {
      if (const std::string_view* p = part(i)) at = put(at, *p);
      else if (i < cells.size())
        at = put_cell_part(at, names_[i], cells[i], i < kinds.size() ? kinds[i] : CellKind::Text);
    }
    return static_cast<std::size_t>(at - text);
  });
}

bool RowHashBatch::write_into(std::span<char> out) {
  auto text_of = [&](const Entry& e) { return std::string_view(texts_).substr(e.from, e.size); };
  bool ok = true;
  if (const Sha256Form form = sha256_lanes_form(); form != Sha256Form::None) {
    // Texts of like length side by side, so that few lanes idle while the longest goes on. The
    // SHA instructions take the texts in pairs, which gain less from that than they lose reading
    // the texts out of order: rows one after another are mostly of like length anyway.
    by_size_.resize(entries_.size());
    std::iota(by_size_.begin(), by_size_.end(), 0u);
    if (form != Sha256Form::ShaNi)
      std::sort(by_size_.begin(), by_size_.end(),
                [&](std::uint32_t a, std::uint32_t b) { return entries_[a].size < entries_[b].size; });
    std::string_view texts[kSha256Lanes];
    Sha256Digest digests[kSha256Lanes];
    for (std::size_t i = 0; i < by_size_.size(); i += kSha256Lanes) {
      const std::size_t n = std::min(kSha256Lanes, by_size_.size() - i);
      for (std::size_t l = 0; l < n; ++l) texts[l] = text_of(entries_[by_size_[i + l]]);
      sha256_lanes(std::span(texts, n), std::span(digests, n), form);
      for (std::size_t l = 0; l < n; ++l) put_hex(digests[l].data(), out.data() + entries_[by_size_[i + l]].digits_at);
    }
  } else {
    for (const Entry& e : entries_) ok = ok && digest_bytes(text_of(e), out.data() + e.digits_at);
  }
  clear();
  return ok;
}

std::optional<std::string> RowFingerprint::hash(std::span<const std::string_view> cells,
                                                std::span<const CellKind> kinds) const {
  char out[kRowHashV2Size];
  if (!hash_into(cells, kinds, out)) return std::nullopt;
  return std::string(out, kRowHashV2Size);
}

}  // namespace velmorada::csv
