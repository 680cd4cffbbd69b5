// BIB10 journal_abbreviation: a journal known to the built-in table is written
// in the form the file's dialect expects. A BibTeX file holds one name, full
// or abbreviated as configured; a BibLaTeX file holds both, the full name in
// `journaltitle` and the abbreviation in `shortjournal`.
//
// BIB39 journal_name_consistency: spellings of one journal that differ only in
// case or punctuation ("Nature" and "nature") should agree across a file.
#include <fmt/compile.h>
#include <fmt/format.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "check/rules/rules.hpp"
#include "check/rules/utils.hpp"
#include "check/rules/venue_suggestion.hpp"
#include "tables/venue_tables.hpp"
#include "text/unicode.hpp"

namespace citeforge::check {
namespace {

bool is_journal_name(std::string_view field_name) {
  return same_field_name(field_name, "journal") || same_field_name(field_name, "journaltitle");
}

std::string_view configured_form(const JournalName& journal, NameStyle style) {
  return style == NameStyle::Full ? journal.full : journal.abbreviation;
}

void check_bibtex_journal(CheckContext& ctx, const FieldText& value) {
  const std::optional<JournalName> journal = lookup_journal(value.text);
  if (!journal) return;
  const NameStyle style = ctx.config.journal_abbreviation;
  std::string expected = fit_to_value(
      tex_field_text(configured_form(*journal, style), Dialect::BibTeX), value, ctx.source);
  if (value.text == expected) return;
  // A few spellings of different journals share a venue key, and the key of a
  // suggested abbreviation may lead to another journal. Such a suggestion
  // would be replaced again by the next run, so it is not made.
  if (const std::optional<JournalName> again = lookup_journal(expected)) {
    const std::string settled = fit_to_value(
        tex_field_text(configured_form(*again, style), Dialect::BibTeX), value, ctx.source);
    if (settled != expected) return;
  }
  ctx.report(LintRule::BIB10, value.content, "Incorrect journal name",
             fmt::format(FMT_COMPILE("Replace with `{}`"), expected),
             {replace_content_edit(value, expected)});
}

// One of the two names of a BibLaTeX entry: the first readable field (a single
// literal piece) and whether any field of that name exists at all.
struct JournalField {
  std::optional<FieldText> value;
  bool present = false;
};

void check_biblatex_name(CheckContext& ctx, const RawEntry& entry, const JournalField& field,
                         std::string_view name, std::string_view expected_name) {
  const std::string expected = tex_field_text(expected_name, Dialect::BibLaTeX);
  if (field.value) {
    const std::string fitted = fit_to_value(expected, *field.value, ctx.source);
    if (field.value->text == fitted) return;
    ctx.report(LintRule::BIB10, field.value->content, "Incorrect journal name",
               fmt::format(FMT_COMPILE("Replace with `{}`"), fitted),
               {replace_content_edit(*field.value, fitted)});
    return;
  }
  // A field that exists but cannot be read (an abbreviation name, a
  // concatenation) is not missing; adding one would duplicate it.
  if (field.present || entry.fields.empty()) return;
  const std::uint32_t end = entry.fields.back().value_span.end;
  ctx.report(LintRule::BIB10, Span{end, end}, "Missing journal field",
             fmt::format(FMT_COMPILE("Add `{} = {{{}}}`"), name, expected),
             {TextEdit{end, end, fmt::format(FMT_COMPILE(", {} = {{{}}}"), name, expected)}});
}

void check_biblatex_journal(CheckContext& ctx, const RawEntry& entry) {
  JournalField title;
  JournalField short_title;
  for (const RawField& field : entry.fields) {
    JournalField* target = nullptr;
    if (is_journal_name(field.name)) {
      target = &title;
    } else if (same_field_name(field.name, "shortjournal")) {
      target = &short_title;
    } else {
      continue;
    }
    target->present = true;
    if (!target->value) target->value = literal_text(field);
  }
  if (!title.value && !short_title.value) return;
  const std::optional<JournalName> journal =
      lookup_journal(title.value ? title.value->text : short_title.value->text);
  if (!journal) return;
  check_biblatex_name(ctx, entry, title, "journaltitle", journal->full);
  check_biblatex_name(ctx, entry, short_title, "shortjournal", journal->abbreviation);
}

// The alphanumeric characters of `text`, lower-cased: equal for spellings that
// differ only in case, spacing and punctuation.
std::string consistency_key(std::string_view text) {
  std::string key;
  key.reserve(text.size());
  bool ascii = true;
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (static_cast<unsigned char>(c) < 0x80) {
      if (is_ascii_alpha(c) || is_ascii_digit(c)) key.push_back(ascii_lower(c));
      ++i;
      continue;
    }
    const DecodedChar d = decode_utf8(text, i);
    if (is_alphanumeric(d.cp)) {
      key.append(text.substr(i, d.length));
      ascii = false;
    }
    i += d.length;
  }
  return ascii ? key : lowercase(key);
}

struct Occurrence {
  std::string_view text;
  Span span;
};

// The spelling used most often, the earliest one among equals.
std::string_view chosen_spelling(const std::vector<Occurrence>& occurrences) {
  std::unordered_map<std::string_view, std::size_t> counts;
  std::size_t most = 0;
  for (const Occurrence& occurrence : occurrences) {
    most = std::max(most, ++counts[occurrence.text]);
  }
  for (const Occurrence& occurrence : occurrences) {
    if (counts[occurrence.text] == most) return occurrence.text;
  }
  return {};
}

}  // namespace

void journal_abbreviation(CheckContext& ctx, const RawEntry& entry) {
  if (ctx.dialect == Dialect::BibLaTeX) {
    check_biblatex_journal(ctx, entry);
    return;
  }
  for (const RawField& field : entry.fields) {
    if (!is_journal_name(field.name)) continue;
    if (const std::optional<FieldText> value = literal_text(field)) {
      check_bibtex_journal(ctx, *value);
    }
  }
}

void journal_name_consistency(CheckContext& ctx, std::span<const RawEntry> entries) {
  std::unordered_map<std::string, std::size_t> group_of_key;
  std::vector<std::vector<Occurrence>> groups;  // in order of first appearance
  for (const RawEntry& entry : entries) {
    std::optional<FieldText> journal = field_text(entry, "journal");
    if (!journal) journal = field_text(entry, "journaltitle");
    if (!journal) continue;
    std::string key = consistency_key(journal->text);
    if (key.empty()) continue;
    const auto [it, added] = group_of_key.try_emplace(std::move(key), groups.size());
    if (added) groups.emplace_back();
    groups[it->second].push_back({journal->text, journal->content});
  }
  for (const std::vector<Occurrence>& group : groups) {
    const bool uniform = std::all_of(group.begin(), group.end(), [&](const Occurrence& o) {
      return o.text == group.front().text;
    });
    if (uniform) continue;
    const std::string_view chosen = chosen_spelling(group);
    for (const Occurrence& occurrence : group) {
      if (occurrence.text == chosen) continue;
      ctx.report(LintRule::BIB39, occurrence.span,
                 fmt::format("Journal name `{}` differs only in case/punctuation from `{}`, used "
                             "elsewhere in this file",
                             occurrence.text, chosen),
                 "Use the same spelling consistently across the file");
    }
  }
}

}  // namespace citeforge::check
