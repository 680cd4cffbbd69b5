/*
 * Builds E-utilities requests and reads the two answers of a PubMed lookup. A JSON esearch answer
 * yields the first identifier, and an XML esummary answer for that identifier yields one Article
 * record. The calls must run in order: `search_request`, `read_search_answer`, then
 * `summary_request` with the identifier found and `read_summary_answer`. The summary reader walks
 * the `Item` elements of the first `DocSum` and assigns each by its `Name` attribute. PubDate text
 * is split by `pub_date` and `month_of`.
 */
#include "sync/sources/pubmed/pubmed.hpp"

#include <array>
#include <pugixml.hpp>
#include <utility>
#include <vector>

#include "base/utils.hpp"
#include "model/generic_entry.hpp"
#include "sync/sources/title_match.hpp"
#include "model/months.hpp"

namespace citeforge::sync::pubmed {
namespace {

// Every tool lives under "entrez/eutils/", for example "entrez/eutils/esearch.fcgi".
SourceRequest eutils_request(std::string_view tool,
                             std::vector<std::pair<std::string, std::string>> query) {
  return SourceRequest{SearchService::Pubmed, "entrez/eutils/" + std::string(tool),
                       std::move(query)};
}

// A month written as a number from 1 to 12 or by its English name (first
// three letters), as two digits.
std::optional<std::string> month_of(std::string_view token) {
  // The month comes from a number from 1 to 12, or else from the lowercased first three letters
  // matched against `kMonthMacros`, whose index plus one is the month. "Jan-Feb" is read by its
  // prefix "jan".
  const std::string_view trimmed = trim_ascii(token);
  std::optional<std::size_t> number;
  if (const auto value = parse_unsigned(trimmed); value && *value >= 1 && *value <= 12) {
    number = static_cast<std::size_t>(*value);
  } else {
    const std::string prefix = ascii_lowercase(trimmed.substr(0, 3));
    for (std::size_t i = 0; i < kMonthMacros.size(); ++i) {
      if (kMonthMacros[i] == prefix) number = i + 1;
    }
  }
  if (!number) return std::nullopt;
  // Single-digit months get a leading zero, so 3 becomes "03".
  return std::string(*number < 10 ? "0" : "") + std::to_string(*number);
}

// "2019 Dec 24", "2021 Spring", "2020 Jan-Feb": year, month and day tokens.
PartialDate pub_date(std::string_view text) {
  // At most three whitespace-separated tokens are read and the rest is ignored. In "2019 Dec 24"
  // the year "2019" and day "24" are kept as written, and the month goes through `month_of`. For
  // "2021 Spring" the month is whatever `month_of` finds for "spr", possibly nothing.
  std::vector<std::string_view> tokens;
  std::size_t i = 0;
  while (i < text.size() && tokens.size() < 3) {
    while (i < text.size() && is_ascii_space(text[i])) ++i;
    const std::size_t start = i;
    while (i < text.size() && !is_ascii_space(text[i])) ++i;
    if (i > start) tokens.push_back(text.substr(start, i - start));
  }
  PartialDate date;
  if (!tokens.empty()) date.year = std::string(tokens[0]);
  if (tokens.size() > 1) date.month = month_of(tokens[1]);
  if (tokens.size() > 2) date.day = std::string(tokens[2]);
  return date;
}

// An item with empty text gives nothing rather than an empty string, so it clears the field it is
// assigned to.
std::optional<std::string> item_text(const pugi::xml_node& item) {
  const std::string_view text = item.child_value();
  if (text.empty()) return std::nullopt;
  return std::string(text);
}

}  // namespace

SourceRequest search_request(const ResolvedEntry& entry) {
  // `retmax` = "1" asks for a single identifier, the one whose summary becomes the candidate.
  return eutils_request("esearch.fcgi", {{"db", "pubmed"},
                                         {"retmode", "json"},
                                         {"retmax", "1"},
                                         {"term", title_and_authors_query(entry)}});
}

Result<std::optional<std::string>> read_search_answer(std::string_view body) {
  return read_json_answer(body, [](const Json& answer) -> std::optional<std::string> {
    const Json& result =
        json_object(json_required(json_object(answer, "answer"), "esearchresult"), "esearchresult");
    // A reported error is checked before any other member; a non-string error is shown as its JSON
    // text.
    if (const Json* error = json_member(result, "ERROR")) {
      bad_answer("PubMed search failed: " +
                 (error->is_string() ? error->get<std::string>() : error->dump()));
    }
    // These members only have to be present as strings; their values are not used.
    for (const std::string_view key : {"count", "retmax", "retstart"}) {
      static_cast<void>(json_string(json_required(result, key), key));
    }
    // `idlist` must exist, even though an empty list is valid and means nothing was found.
    static_cast<void>(json_required(result, "idlist"));
    const std::vector<std::string> ids = json_string_list(result, "idlist");
    if (ids.empty()) return std::nullopt;
    // `querytranslation` is required only when an identifier was found, because the empty case
    // returns first.
    static_cast<void>(json_string(json_required(result, "querytranslation"), "querytranslation"));
    return ids.front();
  });
}

SourceRequest summary_request(std::string_view id) {
  return eutils_request("esummary.fcgi", {{"db", "pubmed"}, {"id", std::string(id)}});
}

Result<CandidateList> read_summary_answer(std::string_view body) {
  pugi::xml_document document;
  // The default options decode character references and skip the document
  // type declaration: pugixml never loads an external DTD.
  const pugi::xml_parse_result parsed =
      document.load_buffer(body.data(), body.size(), pugi::parse_default, pugi::encoding_utf8);
  if (!parsed) {
    // The failure names the reader's description and the byte offset where parsing stopped.
    return fail(std::string("malformed PubMed summary: ") + parsed.description() + " at byte " +
                std::to_string(parsed.offset));
  }
  const pugi::xml_node root = document.document_element();
  if (const pugi::xml_node error = root.child("ERROR")) {
    return fail("PubMed summary failed: " + std::string(trim_unicode(error.child_value())));
  }
  // Only the first `DocSum` is read; any others are ignored.
  const pugi::xml_node doc_sum = root.child("DocSum");
  if (!doc_sum) return fail("PubMed summary holds no document summary");

  MetadataRecord record;
  record.source = "PubMed";
  record.entry_type = EntryType::Article;
  // A repeated item name overwrites the earlier value, except ISSN and ESSN, which both append to
  // `issn`.
  for (const pugi::xml_node item : doc_sum.children("Item")) {
    const std::string_view name = item.attribute("Name").value();
    std::optional<std::string> text = item_text(item);
    if (name == "PubDate") {
      if (text) record.date = pub_date(*text);
    } else if (name == "AuthorList") {
      // Clearing first makes a second `AuthorList` replace the first rather than extend it; empty
      // author items are skipped.
      record.authors.clear();
      for (const pugi::xml_node author : item.children("Item")) {
        if (auto author_name = item_text(author)) {
          record.authors.push_back(parse_person_name(*author_name));
        }
      }
    } else if (name == "Title") {
      record.title = std::move(text);
    } else if (name == "Volume") {
      record.volume = std::move(text);
    } else if (name == "Issue") {
      record.issue = std::move(text);
    } else if (name == "Pages") {
      record.pages = std::move(text);
    } else if (name == "DOI") {
      record.doi = std::move(text);
    } else if (name == "ISSN" || name == "ESSN") {
      if (text) record.issn.push_back(std::move(*text));
    } else if (name == "FullJournalName") {
      record.journal_title = std::move(text);
    }
  }
  return CandidateList{{std::move(record), MatchKind::TitleMatch}};
}

}  // namespace citeforge::sync::pubmed
