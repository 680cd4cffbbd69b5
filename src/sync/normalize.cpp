/*
 * Rewrites a fetched entry's fields into the canonical forms the check rules use, working in place
 * on a GenericEntry. `normalize_entry` walks the fields once and dispatches on each field's kind
 * to a helper; most helpers return a new string that replaces the value. After that walk, BibLaTeX
 * entries get their journal pair settled and, if configured, names are reduced to initials.
 * `normalize_title` chains its steps in a fixed order, so each step sees the output of the one
 * before it.
 */
#include "sync/normalize.hpp"

#include <string>
#include <string_view>

#include "base/utils.hpp"
#include "check/rules/consecutive_whitespace.hpp"
#include "check/rules/name_spans.hpp"
#include "check/rules/protect_words.hpp"
#include "check/rules/rules.hpp"
#include "model/doi.hpp"
#include "tables/eponyms.hpp"
#include "tables/venue_tables.hpp"
#include "text/tex.hpp"
#include "text/unicode.hpp"

namespace citeforge::sync {
namespace {

// Every occurrence of `form` with no letter or digit on either side becomes
// `dashed`; the scan resumes after each replacement or rejected occurrence.
void replace_eponym(std::string& text, std::string_view form, std::string_view dashed) {
  // An occurrence is replaced only when it stands alone. In "Newton-Raphsons" the trailing 's'
  // touches the end of the match, so that text is left as it is.
  std::size_t pos = text.find(form);
  while (pos != std::string::npos) {
    const std::size_t end = pos + form.size();
    if (!alphanumeric_before(text, pos) && !alphanumeric_at(text, end)) {
      text.replace(pos, form.size(), dashed);
      // The search resumes past the inserted dashed text, so the replacement itself is never
      // matched again.
      pos = text.find(form, pos + dashed.size());
    } else {
      pos = text.find(form, end);
    }
  }
}

std::string replace_look_alikes(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    // ASCII bytes are copied one by one. A multi-byte sequence is decoded, and its original bytes
    // (`ch.length` of them) are kept unless the look-alike table gives an ASCII spelling.
    if (static_cast<unsigned char>(text[pos]) < 0x80) {
      out += text[pos++];
      continue;
    }
    const DecodedChar ch = decode_utf8(text, pos);
    if (const auto ascii = look_alike_replacement(ch.cp)) {
      out += *ascii;
    } else {
      out.append(text.substr(pos, ch.length));
    }
    pos += ch.length;
  }
  return out;
}

std::string protect_words(std::string_view text) {
  const auto spans = check::find_protect_spans(text);
  if (spans.empty()) return std::string(text);
  std::string out;
  // Each span adds exactly two braces. The spans must come in increasing order and must not
  // overlap, because each copy starts where the previous span ended.
  out.reserve(text.size() + 2 * spans.size());
  std::size_t copied = 0;
  for (const check::TextRange& span : spans) {
    out.append(text.substr(copied, span.start - copied));
    out += '{';
    out.append(text.substr(span.start, span.end - span.start));
    out += '}';
    copied = span.end;
  }
  out.append(text.substr(copied));
  return out;
}

std::string normalize_journal(std::string_view text, const LintConfig& config, bool biblatex) {
  // Only BibTeX replaces the journal here. For BibLaTeX the text is only collapsed, and
  // `settle_journal_pair` later fills both the full name and the abbreviation.
  if (!biblatex) {
    if (const auto journal = lookup_journal(text)) {
      return check::collapse_whitespace(config.journal_abbreviation == NameStyle::Abbreviated
                                            ? journal->abbreviation
                                            : journal->full);
    }
  }
  return check::collapse_whitespace(text);
}

std::string normalize_pages(const std::string& text, const std::string& separator) {
  const auto range = check::find_page_separator(text);
  // The value is returned unchanged when no separator is found or when the separator found already
  // equals the configured one. Otherwise only that one separator range is rewritten.
  if (!range ||
      std::string_view(text).substr(range->start, range->end - range->start) == separator) {
    return text;
  }
  std::string out = text;
  out.replace(range->start, range->end - range->start, separator);
  return out;
}

// BibLaTeX keeps the full name and the abbreviation side by side.
void settle_journal_pair(GenericEntry& entry) {
  std::string* journal = nullptr;
  std::string* short_journal = nullptr;
  const std::string* first = nullptr;
  // Only the first field of each kind is tracked. `first` is whichever of the two kinds appears
  // earlier in field order, and only that one is looked up.
  for (auto& [key, value] : entry.fields) {
    if (key.kind == FieldKind::JournalTitle && journal == nullptr) journal = &value;
    if (key.kind == FieldKind::ShortJournal && short_journal == nullptr) short_journal = &value;
    if (first == nullptr && (journal != nullptr || short_journal != nullptr)) {
      first = journal != nullptr ? journal : short_journal;
    }
  }
  if (first == nullptr) return;
  const auto found = lookup_journal(*first);
  if (!found) return;
  if (journal != nullptr) *journal = std::string(found->full);
  if (short_journal != nullptr) {
    *short_journal = std::string(found->abbreviation);
  } else {
    // When the entry has no ShortJournal field, a new one is appended after all existing fields.
    entry.fields.emplace_back(FieldKind::ShortJournal, std::string(found->abbreviation));
  }
}

// People without a given name are left as they are; family names are never touched.
void abbreviate_given_names(std::vector<PersonName>& people) {
  for (PersonName& person : people) {
    if (person.given) person.given = check::initials_of(*person.given);
  }
}

}  // namespace

std::string normalize_title(std::string_view title) {
  std::string text(title);
  // Every eponym form holds a hyphen, so a title without one has none.
  if (text.find('-') != std::string::npos) {
    // Both the plain form and the spaced form of each eponym turn into the same dashed form.
    for (const Eponym& eponym : kEponyms) {
      replace_eponym(text, eponym.name, eponym.dashed);
      replace_eponym(text, eponym.spaced, eponym.dashed);
    }
  }
  // Protection spans are searched on the text after look-alike replacement, so the brace offsets
  // match the string they are inserted into. White space is collapsed last, across the braces as
  // well.
  text = replace_look_alikes(text);
  text = protect_words(text);
  return check::collapse_whitespace(text);
}

void normalize_entry(GenericEntry& entry, const LintConfig& config, bool biblatex) {
  for (auto& [key, value] : entry.fields) {
    switch (key.kind) {
      case FieldKind::Title:
        value = normalize_title(value);
        break;
      case FieldKind::Subtitle:
      case FieldKind::Institution:
      case FieldKind::Abstract:
      case FieldKind::Note:
        value = check::collapse_whitespace(value);
        break;
      case FieldKind::JournalTitle:
        value = normalize_journal(value, config, biblatex);
        break;
      case FieldKind::Pages:
        value = normalize_pages(value, config.page_range_separator);
        break;
      case FieldKind::Publisher: {
        const auto canonical = lookup_publisher(value);
        value = check::collapse_whitespace(canonical ? *canonical : std::string_view(value));
        break;
      }
      case FieldKind::Doi:
        value = normalize_doi(value);
        break;
      case FieldKind::Place:
        // Places are changed only under WithState, and only when the lookup reports Known; an
        // unknown place keeps its text.
        if (config.location_style == LocationStyle::WithState) {
          const LocationLookup place = lookup_location(value);
          if (place.kind == LocationLookup::Kind::Known) value = std::string(place.value);
        }
        break;
      default:
        break;
    }
  }
  // This runs after the loop, so the journal lookup sees the value with its white space already
  // collapsed.
  if (biblatex) settle_journal_pair(entry);
  if (config.given_name_style == NameStyle::Abbreviated) {
    abbreviate_given_names(entry.authors);
    abbreviate_given_names(entry.editors);
  }
}

}  // namespace citeforge::sync
