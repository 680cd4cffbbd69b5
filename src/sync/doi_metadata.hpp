// The bibliographic metadata of one DOI as the DOI resolver returns it by
// content negotiation (CSL-JSON), read into `CslJsonEntry` and turned into a
// metadata record; and the two helpers the search sources share with it,
// `work_type_to_entry_type` and `person_from_parts`. Fetching is not done
// here: the caller passes the answer's body.
//
// The resolver answers in the vocabulary of whichever agency registered the
// DOI: Crossref's current answers carry Crossref work types and `published`,
// DataCite's and older Crossref answers carry CSL type names and only
// `issued`. Both are read.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/error.hpp"
#include "model/generic_entry.hpp"
#include "sync/record.hpp"

namespace citeforge::sync {

// `container-title` arrives either as one string or as a list of strings.
using StringOrVec = std::variant<std::string, std::vector<std::string>>;
// The one string of a `StringOrVec`: the string itself, or the last element
// of the list; nothing for an empty list.
[[nodiscard]] std::optional<std::string> last_string(const StringOrVec& value);

// A CSL name: a person in parts, or an organisation as `literal`.
struct CslJsonAuthor {
  std::optional<std::string> given;
  std::optional<std::string> family;
  std::optional<std::string> suffix;
  std::optional<std::string> literal;
  friend bool operator==(const CslJsonAuthor&, const CslJsonAuthor&) = default;
};

// Date parts as [[year, month, day]]; only the first inner list is used. A
// `null` part (Crossref writes [[null]] for an unknown date) ends its list.
struct CslJsonDate {
  std::vector<std::vector<std::int64_t>> date_parts;  // "date-parts", required
  friend bool operator==(const CslJsonDate&, const CslJsonDate&) = default;
};

struct CslJsonUpdateRef {
  std::string type;  // required
  friend bool operator==(const CslJsonUpdateRef&, const CslJsonUpdateRef&) = default;
};

// Members in the resolver's vocabulary (`ISSN` and `ISBN` are lists here,
// `issue` is the issue); only `type` is required. Unknown members are
// ignored and `null` reads as absent.
struct CslJsonEntry {
  std::optional<std::string> title;
  std::optional<StringOrVec> container_title;  // "container-title"
  std::optional<std::vector<std::string>> subtitle;
  std::optional<std::string> volume;
  std::optional<std::string> issue;
  std::optional<std::string> page;
  std::optional<std::string> article_number;  // "article-number"
  std::optional<std::string> publisher;
  std::optional<std::vector<std::string>> issn;  // "ISSN"
  std::optional<std::vector<std::string>> isbn;  // "ISBN"
  std::optional<std::vector<CslJsonAuthor>> author;
  std::optional<std::vector<CslJsonAuthor>> editor;
  std::string type;
  std::optional<std::string> source;
  std::optional<CslJsonDate> published;
  std::optional<CslJsonDate> issued;                        // the date where `published` is absent
  std::optional<std::vector<CslJsonUpdateRef>> updated_by;  // "updated-by"
  friend bool operator==(const CslJsonEntry&, const CslJsonEntry&) = default;
};

// One JSON object from the resolver. Fails with the JSON reader's message on
// malformed JSON, a key given twice, or a member of the wrong type ("invalid
// type for `ISSN`: expected a list of strings, found a string"); a
// `container-title` that is neither a string nor a list of strings fails with
// "data did not match any variant of untagged enum StringOrVec", a missing
// `type` with "missing field `type`".
[[nodiscard]] Result<CslJsonEntry> read_csl_json_entry(std::string_view text);

// The entry type of a work type. Crossref's names: journal-article (Article);
// book, edited-book, monograph, reference-book (Book); dataset; dissertation
// (PhdThesis); proceedings; proceedings-article (InProceedings); report
// (TechReport); other, posted-content (Misc); book-chapter (InBook). Then the
// CSL type names as the CSL-JSON reader maps them (article-journal, chapter,
// paper-conference, thesis, ...), and Misc for the other names of the CSL
// vocabulary (article, entry, software, ...). Anything else fails with
// "Unknown DOI metadata type: `{type}`".
[[nodiscard]] Result<EntryType> work_type_to_entry_type(std::string_view type);

// A person from separately delivered given and family names. The family name
// is title-cased. The given name is spaced between initials ("J.R." gives
// "J. R.", "JohnA." gives "John A."), a single letter or two capitals standing
// alone get a period ("J R" gives "J. R."; "Xu" and "Li" stay), blank pieces
// are dropped, and the result is title-cased. A name with a given name but no
// (or a blank) family name is a family name alone; with neither, the family
// name is empty. The suffix is left absent.
[[nodiscard]] PersonName person_from_parts(std::optional<std::string_view> given,
                                           std::optional<std::string_view> family);

// The record of a resolver answer: `body` is read by `read_csl_json_entry`
// and converted with `full_doi` as its DOI. The date comes from `published`,
// else from `issued`; the container title goes to `journal_title` for
// articles, to `series` for books, proceedings and chapters, and to
// `book_title` otherwise; names go through `person_from_parts` with their
// suffix kept, a `literal` name is a family name alone, and a name with no
// part at all is left out; title, subtitle, container title and publisher have
// their XML character references decoded, title and subtitle are title-cased;
// `urls` holds the resolver URL of `full_doi`; `retracted` is set when an
// update is a retraction. Fails with the reader's errors or with "Unknown DOI
// metadata type: `{type}`".
[[nodiscard]] Result<MetadataRecord> doi_record_from_csl_json(std::string_view body,
                                                              std::string_view full_doi);
// The same conversion for an answer already read.
[[nodiscard]] Result<MetadataRecord> doi_record_from_entry(const CslJsonEntry& entry,
                                                           std::string_view full_doi);

}  // namespace citeforge::sync
