// BIB29 duplicate_entry: two entries for the same work, recognised by the same
// DOI or, for entries without one, the same title key. The first entry of a
// group is kept; every later one is reported against it.
#include <string>
#include <string_view>
#include <vector>

#include "check/rules/rules.hpp"
#include "check/rules/utils.hpp"

namespace citeforge::check {
namespace {

constexpr std::string_view kHelp = "Remove or merge the duplicate entry";

// "Duplicate entry: same {what} as `{key}`", built in `message`: a file of
// copies has a finding for nearly every entry.
std::string_view duplicate_message(std::string& message, std::string_view what,
                                   std::string_view key) {
  message.assign("Duplicate entry: same ");
  message += what;
  message += " as `";
  message += key;
  message += '`';
  return message;
}

}  // namespace

void duplicate_entry(CheckContext& ctx, std::span<const RawEntry> entries) {
  std::vector<bool> has_doi(entries.size());
  std::vector<std::uint32_t> reported;
  std::string value;
  std::string other;
  std::string message;
  {
    FirstSeenTable first_by_doi(entries.size());
    for (std::uint32_t i = 0; i < entries.size(); ++i) {
      const std::optional<FieldText> doi = field_text(entries[i], "doi");
      if (!doi) continue;
      has_doi[i] = true;
      lowercase_into(value, doi->text);
      const auto same_doi = [&](std::uint32_t j) {
        lowercase_into(other, field_text(entries[j], "doi")->text);
        return other == value;
      };
      const std::optional<std::uint32_t> first =
          first_by_doi.find_or_insert(text_hash(value), i, same_doi);
      if (!first) continue;
      ctx.report(LintRule::BIB29, entries[i].key_span,
                 duplicate_message(message, "DOI", entries[*first].key), kHelp);
      reported.push_back(i);
    }
  }
  // Entries with the key of an entry reported above are not compared by title.
  FirstSeenTable reported_keys(reported.size());
  for (const std::uint32_t i : reported) {
    const std::string_view key = entries[i].key;
    (void)reported_keys.find_or_insert(text_hash(key), i,
                                       [&](std::uint32_t j) { return entries[j].key == key; });
  }
  // Entries with a DOI are told apart by it, never by their title. The key
  // of each first title is kept, so that a repeated title is compared with
  // it without reading that entry again; the table refers to `firsts`.
  struct FirstTitle {
    std::uint32_t entry;
    std::uint32_t key_offset;  // in first_keys
    std::uint32_t key_size;
  };
  std::vector<FirstTitle> firsts;
  std::string first_keys;
  FirstSeenTable first_by_title(entries.size());
  for (std::uint32_t i = 0; i < entries.size(); ++i) {
    const RawEntry& entry = entries[i];
    if (has_doi[i]) continue;  // which includes every entry reported above
    if (!reported.empty() && reported_keys.find(text_hash(entry.key), [&](std::uint32_t j) {
          return entries[j].key == entry.key;
        })) {
      continue;
    }
    const std::optional<FieldText> title = field_text(entry, "title");
    if (!title) continue;
    title_key_into(value, title->text);
    if (value.empty()) continue;
    const auto same_title = [&](std::uint32_t first) {
      return std::string_view(first_keys)
                 .substr(firsts[first].key_offset, firsts[first].key_size) == value;
    };
    const auto next_first = static_cast<std::uint32_t>(firsts.size());
    const std::optional<std::uint32_t> first =
        first_by_title.find_or_insert(text_hash(value), next_first, same_title);
    if (!first) {
      firsts.push_back({i, static_cast<std::uint32_t>(first_keys.size()),
                        static_cast<std::uint32_t>(value.size())});
      first_keys += value;
      continue;
    }
    ctx.report(LintRule::BIB29, entry.key_span,
               duplicate_message(message, "title", entries[firsts[*first].entry].key), kHelp);
  }
}

}  // namespace citeforge::check
