// BIB22 duplicate_title_text: title, chapter, booktitle and series of one
// entry holding the same text (as the title key sees it), usually a field
// filled in twice by an import. Also home of the title key, which decides
// when two titles are the same anywhere in the program.
#include <fmt/compile.h>
#include <fmt/format.h>

#include <array>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "check/rules/rules.hpp"
#include "check/rules/utils.hpp"
#include "text/unicode.hpp"

namespace citeforge::check {
namespace {

constexpr std::array<std::string_view, 4> kTitleLikeFields = {"title", "chapter", "booktitle",
                                                              "series"};

bool is_title_like(std::string_view name) {
  // Every field of every entry is asked; the length settles most of them.
  if (name.size() < 5 || name.size() > 9) return false;
  for (std::string_view title_field : kTitleLikeFields) {
    if (same_field_name(name, title_field)) return true;
  }
  return false;
}

// The key byte of each ASCII character: its lower case for letters and
// digits, 0 for the characters a key leaves out.
constexpr std::array<char, 128> kAsciiKeyBytes = [] {
  std::array<char, 128> bytes{};
  for (int c = 0; c < 128; ++c) {
    const char ch = static_cast<char>(c);
    if (is_ascii_alpha(ch) || is_ascii_digit(ch))
      bytes[static_cast<std::size_t>(c)] = ascii_lower(ch);
  }
  return bytes;
}();

}  // namespace

void title_key_into(std::string& key, std::string_view text) {
  // ASCII text, the usual case, gives at most one key byte per text byte.
  key.resize(text.size());
  std::size_t size = 0;
  std::size_t pos = 0;
  for (; pos < text.size(); ++pos) {
    const auto byte = static_cast<unsigned char>(text[pos]);
    if (byte >= 0x80) break;
    key[size] = kAsciiKeyBytes[byte];
    size += key[size] != 0 ? 1 : 0;
  }
  key.resize(size);
  if (pos == text.size()) return;

  for (; pos < text.size();) {
    const char c = text[pos];
    if (static_cast<unsigned char>(c) < 0x80) {
      if (is_ascii_alpha(c) || is_ascii_digit(c)) key += ascii_lower(c);
      ++pos;
      continue;
    }
    const DecodedChar decoded = decode_utf8(text, pos);
    if (is_alphanumeric(decoded.cp)) key += to_lower_full(text.substr(pos, decoded.length));
    pos += decoded.length;
  }
  // Decomposition splits accented letters into a base letter and marks; only
  // the ASCII part of it stays. ASCII characters are never reordered by it.
  const std::string decomposed = to_nfd(key);
  key.clear();
  for (char c : decomposed) {
    if (static_cast<unsigned char>(c) < 0x80) key += c;
  }
}

std::string title_key(std::string_view text) {
  std::string key;
  title_key_into(key, text);
  return key;
}

void duplicate_title_text(CheckContext& ctx, const RawEntry& entry) {
  struct Keyed {
    const RawField* field;
    std::string key;
  };
  // Most entries have one title-like field at most; keys are only worth
  // computing when there are two to compare.
  std::size_t candidates = 0;
  for (const RawField& field : entry.fields) {
    if (is_title_like(field.name) && literal_text(field)) ++candidates;
  }
  if (candidates < 2) return;
  std::vector<Keyed> keyed;
  for (const RawField& field : entry.fields) {
    if (!is_title_like(field.name)) continue;
    const std::optional<FieldText> text = literal_text(field);
    if (!text) continue;
    std::string key = title_key(text->text);
    if (!key.empty()) keyed.push_back({&field, std::move(key)});
  }
  if (keyed.size() < 2) return;
  // Groups in order of their first field; each lists its fields in field order.
  std::vector<std::vector<const RawField*>> groups;
  std::unordered_map<std::string_view, std::size_t> group_of_key;
  for (const Keyed& item : keyed) {
    const auto [it, inserted] = group_of_key.try_emplace(item.key, groups.size());
    if (inserted) groups.emplace_back();
    groups[it->second].push_back(item.field);
  }
  for (const std::vector<const RawField*>& group : groups) {
    if (group.size() < 2) continue;
    std::string names;
    for (const RawField* field : group) {
      if (!names.empty()) names += ", ";
      fmt::format_to(std::back_inserter(names), "`{}`", field->name);
    }
    ctx.report(LintRule::BIB22, group.front()->value_span,
               fmt::format(FMT_COMPILE("{} hold the same text"), names),
               "Keep the title text in only one of these fields");
  }
}

}  // namespace citeforge::check
