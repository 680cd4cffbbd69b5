// The PubMed source: an E-utilities search for the entry's title and author
// family names, then the document summary of the first hit, which becomes
// the one candidate, labelled `TitleMatch` without any comparison.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/error.hpp"
#include "io/bib_parser.hpp"
#include "sync/record.hpp"
#include "sync/sources/utils.hpp"

namespace citeforge::sync::pubmed {

// GET {base}/entrez/eutils/esearch.fcgi with db = "pubmed", retmode =
// "json", retmax = "1", term = `title_and_authors_query` (possibly empty).
[[nodiscard]] SourceRequest search_request(const ResolvedEntry& entry);
// The first PubMed identifier of a search answer; nothing when the search
// found none (then no summary is asked for). Fails on an answer that reports
// an error (an `ERROR` member: "PubMed search failed: {message}") or lacks
// `count`, `idlist`, `retmax` or `retstart`, or, when it found something,
// `querytranslation`.
[[nodiscard]] Result<std::optional<std::string>> read_search_answer(std::string_view body);

// GET {base}/entrez/eutils/esummary.fcgi with db = "pubmed", id = `id`; the
// service answers in XML.
[[nodiscard]] SourceRequest summary_request(std::string_view id);
// The candidate of a summary answer: an Article from the items of its first
// `DocSum` (date, authors, title, volume, issue, pages, DOI, ISSN and ESSN,
// journal), source "PubMed". Texts are the XML's, references decoded once by
// the XML reader; the document type declaration is never followed. Fails on
// malformed XML, an `ERROR` element ("PubMed summary failed: {message}") or a
// summary without `DocSum`.
[[nodiscard]] Result<CandidateList> read_summary_answer(std::string_view body);

}  // namespace citeforge::sync::pubmed
