/*
 * Checks how a CSL-JSON answer from a DOI resolver becomes a metadata record, in the order the
 * conversion runs: reading the JSON into an entry, mapping the work type to an entry type,
 * building person names from given and family parts, and then converting whole answers, both
 * recorded ones and small hand-written bodies. Recorded answers are read from the source tree.
 * Small helpers build the inputs and expected names, and no state is shared between tests.
 */
#include "sync/doi_metadata.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "model/doi.hpp"
#include "test_support.hpp"

namespace citeforge::sync {
namespace {

namespace fs = std::filesystem;

// Real resolver answers (their origin is in tests/fixtures/README.md).
std::string fixture(const std::string& name) {
  // The path is built from the CITEFORGE_SOURCE_DIR macro, so the fixtures are found from any
  // working directory.
  return read_text(fs::path(CITEFORGE_SOURCE_DIR) / "tests" / "fixtures" / "doi-csl-json" / name);
}

// EXPECT_TRUE rather than ASSERT_TRUE lets this helper return a value, and value_or hands back an
// empty record on failure, so the caller's checks report mismatches instead of dereferencing an
// error. The default DOI "10.1000/x" is what the record's doi and urls are built from when a test
// does not care about it.
MetadataRecord record_of(const std::string& body, std::string_view doi = "10.1000/x") {
  auto record = doi_record_from_csl_json(body, doi);
  EXPECT_TRUE(record.has_value()) << record.error().message;
  return record.value_or(MetadataRecord{});
}

// The argument order is family, given, suffix, the reverse of person_from_parts(given, family).
PersonName person(std::string family, std::optional<std::string> given = std::nullopt,
                  std::optional<std::string> suffix = std::nullopt) {
  return PersonName{std::move(family), std::move(given), std::move(suffix)};
}

// ---------------------------------------------------------------------------
// Reading the answer

TEST(ReadCslJsonEntry, ReadsResolverAnswers) {
  const auto science = read_csl_json_entry(
      fixture("crossref-2026-journal-article-10.1126_science.169.3946.635.json"));
  ASSERT_TRUE(science.has_value()) << science.error().message;
  EXPECT_EQ(science->type, "journal-article");
  EXPECT_EQ(science->title, "The Structure of Ordinary Water");
  ASSERT_TRUE(science->container_title.has_value());
  EXPECT_EQ(last_string(*science->container_title), "Science");
  EXPECT_EQ(science->issn, (std::vector<std::string>{"0036-8075", "1095-9203"}));
  // CslJsonAuthor holds given, family, suffix and literal in that order, as the Hall case (suffix
  // "Jr.") and the literal-only case below show.
  EXPECT_EQ(science->author, (std::vector<CslJsonAuthor>{{"Henry S.", "Frank", std::nullopt, std::nullopt}}));
  EXPECT_EQ(science->published, (CslJsonDate{{{1970, 8, 14}}}));
  EXPECT_FALSE(science->updated_by.has_value());

  const auto hall =
      read_csl_json_entry(fixture("crossref-2024-journal-article-10.1021_ja01577a030.json"));
  ASSERT_TRUE(hall.has_value()) << hall.error().message;
  EXPECT_EQ(hall->author, (std::vector<CslJsonAuthor>{{"H. K.", "Hall", "Jr.", std::nullopt}}));

  const auto blog =
      read_csl_json_entry(fixture("crossref-2024-posted-content-10.59350_hhtcn-zah03.json"));
  ASSERT_TRUE(blog.has_value()) << blog.error().message;
  ASSERT_TRUE(blog->container_title.has_value());
  // The container title is present but holds no string, so last_string yields nothing rather than
  // an empty string.
  EXPECT_EQ(last_string(*blog->container_title), std::nullopt);

  const auto chapter = read_csl_json_entry(
      fixture("crossref-2019-legacy-chapter-10.1007_978-3-319-45856-4_22.json"));
  ASSERT_TRUE(chapter.has_value()) << chapter.error().message;
  // This older answer has no `published` date, only a year in `issued`.
  EXPECT_FALSE(chapter->published.has_value());
  EXPECT_EQ(chapter->issued, (CslJsonDate{{{2016}}}));

  const auto literal =
      read_csl_json_entry(fixture("datacite-2019-literal-author-10.13140_2.1.4786.4648.json"));
  ASSERT_TRUE(literal.has_value()) << literal.error().message;
  EXPECT_EQ(
      literal->author,
      (std::vector<CslJsonAuthor>{{std::nullopt, std::nullopt, std::nullopt, "Bhojaraju Gunjal"}}));
}

// A list container title gives its last element; a null date part (Crossref's
// [[null]] for an unknown date) ends the parts instead of failing the read.
TEST(ReadCslJsonEntry, ReadsContainerTitleUpdatesAndDates) {
  const auto entry = read_csl_json_entry(
      R"({"type": "x", "container-title": ["Series", "Proceedings"],
          "updated-by": [{"type": "retraction", "DOI": "10.1/r"}, {"type": "correction"}],
          "published": {"date-parts": [[-44, 3, 15]]}, "issued": {"date-parts": [[null]]}})");
  ASSERT_TRUE(entry.has_value()) << entry.error().message;
  EXPECT_EQ(last_string(*entry->container_title), "Proceedings");
  // The updated-by references compare by their type here, and the second reference reads although
  // it has no DOI.
  EXPECT_EQ(entry->updated_by, (std::vector<CslJsonUpdateRef>{{"retraction"}, {"correction"}}));
  // A negative year is accepted as an ordinary integer date part.
  EXPECT_EQ(entry->published, (CslJsonDate{{{-44, 3, 15}}}));
  // Crossref's [[null]] reads as one date with no parts, not as a missing date.
  EXPECT_EQ(entry->issued, (CslJsonDate{{{}}}));
}

// Every way the answer can fail to read, with the reader's message; the
// conversion returns these unchanged.
TEST(ReadCslJsonEntry, RejectsBadInput) {
  // Each pair is an input and the start of the error expected for it. A duplicate key, a trailing
  // comma, an HTML page and a cut-off body are all rejected.
  const std::pair<const char*, const char*> cases[] = {
      {R"({"type": "x", "container-title": 5})",
       "data did not match any variant of untagged enum StringOrVec"},
      {R"({"type": "x", "container-title": ["a", 1]})",
       "data did not match any variant of untagged enum StringOrVec"},
      {R"({"title": "t"})", "missing field `type`"},
      {R"({"type": 3})", "invalid type for `type`: expected a string, found an integer"},
      {R"({"type": "x", "type": "y"})", "duplicate key `type` in a JSON object"},
      {R"({"type": "x", "ISSN": "1234-5678"})",
       "invalid type for `ISSN`: expected a list of strings, found a string"},
      {R"({"type": "x", "author": [{"family": 1}]})",
       "invalid type for `author[0].family`: expected a string, found an integer"},
      {R"({"type": "x", "author": {}})",
       "invalid type for `author`: expected a list of names, found an object"},
      {R"({"type": "x", "published": {}})", "missing field `date-parts` in `published`"},
      {R"({"type": "x", "issued": {"date-parts": [[2020.5]]}})",
       "invalid type for `issued.date-parts[0][0]`: expected an integer, found a floating-point"},
      {R"({"type": "x", "updated-by": [{}]})", "missing field `type` in `updated-by[0]`"},
      {R"([])", "invalid type: expected an object, found an array"},
      {R"({"type": "x",})", "parse error"},
      {"<html>Bad gateway</html>", "parse error"},
      {R"({"type": "journal-article", "title": "trunc)", "parse error"},
  };
  for (const auto& [text, message] : cases) {
    SCOPED_TRACE(text);
    const auto entry = doi_record_from_csl_json(text, "10.1000/x");
    ASSERT_FALSE(entry.has_value());
    // The check is a prefix match, so the message may carry any text after the expected start.
    EXPECT_TRUE(entry.error().message.starts_with(message)) << entry.error().message;
  }
}

// ---------------------------------------------------------------------------
// Work types and names

TEST(WorkTypeToEntryType, MapsCrossrefAndCslNames) {
  // Crossref work types and CSL type names both map. Several book kinds collapse into Book, and
  // the generic CSL "article" becomes Misc, not Article.
  const std::pair<const char*, EntryType> cases[] = {
      {"journal-article", EntryType::Article},
      {"book", EntryType::Book},
      {"edited-book", EntryType::Book},
      {"monograph", EntryType::Book},
      {"reference-book", EntryType::Book},
      {"dataset", EntryType::Dataset},
      {"dissertation", EntryType::PhdThesis},
      {"proceedings", EntryType::Proceedings},
      {"proceedings-article", EntryType::InProceedings},
      {"report", EntryType::TechReport},
      {"other", EntryType::Misc},
      {"posted-content", EntryType::Misc},
      {"book-chapter", EntryType::InBook},
      // CSL names, as DataCite and older Crossref answers give them.
      {"article-journal", EntryType::Article},
      {"chapter", EntryType::InBook},
      {"paper-conference", EntryType::InProceedings},
      {"thesis", EntryType::Thesis},
      {"webpage", EntryType::Online},
      {"manuscript", EntryType::Unpublished},
      {"document", EntryType::Misc},
      {"article", EntryType::Misc},
      {"software", EntryType::Misc},
  };
  for (const auto& [name, type] : cases) {
    SCOPED_TRACE(name);
    const auto result = work_type_to_entry_type(name);
    ASSERT_TRUE(result.has_value()) << result.error().message;
    EXPECT_EQ(*result, type);
  }
  // Matching is case-sensitive and the empty name is rejected. The error quotes the name in
  // backticks.
  for (const char* name : {"reference-entry", "Journal-Article", "", "peer-review"}) {
    SCOPED_TRACE(name);
    const auto result = work_type_to_entry_type(name);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().message, "Unknown DOI metadata type: `" + std::string(name) + "`");
  }
}

TEST(PersonFromParts, SpacesInitialsAndKeepsShortNames) {
  struct Case {
    std::optional<std::string_view> given;
    std::optional<std::string_view> family;
    PersonName expected;
  };
  // Single-letter initials are dotted and spaced ("J.R." and "J R" both give "J. R."). An
  // all-capital "JR" gets one dot but is not split, while a mixed-case two-letter name such as
  // "Xu" is left alone. Family names are capitalised word by word, and runs of spaces collapse. A
  // missing or blank family makes the given name the family, and no parts at all give an empty
  // family.
  const Case cases[] = {
      {"J.R.", "tolkien", person("Tolkien", "J. R.")},
      {"J R", "Smith", person("Smith", "J. R.")},
      {"JohnA.", "Smith", person("Smith", "John A.")},
      {"j", "smith", person("Smith", "J.")},
      {"JR", "Smith", person("Smith", "JR.")},
      {"Ž", "Novak", person("Novak", "Ž.")},
      // Two-letter names are names, not initials.
      {"Xu", "Wang", person("Wang", "Xu")},
      {"Li", "Chen", person("Chen", "Li")},
      {"Xu Li", "Zhang", person("Zhang", "Xu Li")},
      {"  Anna  Maria ", "Rossi", person("Rossi", "Anna Maria")},
      {"Henry S.", "Frank", person("Frank", "Henry S.")},
      {std::nullopt, "van der berg", person("Van Der Berg")},
      {"Plato", std::nullopt, person("Plato")},
      {"Plato", " ", person("Plato")},
      {std::nullopt, std::nullopt, person("")},
  };
  for (const Case& c : cases) {
    // An absent given name is labelled "(none)" in the trace.
    SCOPED_TRACE(c.given.value_or("(none)"));
    EXPECT_EQ(person_from_parts(c.given, c.family), c.expected);
  }
}

// ---------------------------------------------------------------------------
// Conversion of recorded answers

TEST(DoiRecordFromCslJson, ConvertsACurrentCrossrefArticle) {
  // The whole record is compared, so every field that `expected` leaves unset must also stay unset
  // after the conversion. The source is "Crossref", and the URL is the resolver address of the
  // DOI.
  const MetadataRecord record =
      record_of(fixture("crossref-2026-journal-article-10.1126_science.169.3946.635.json"),
                "10.1126/science.169.3946.635");
  MetadataRecord expected;
  expected.authors = {person("Frank", "Henry S.")};
  expected.issn = {"0036-8075", "1095-9203"};
  expected.urls = {"https://doi.org/10.1126/science.169.3946.635"};
  expected.title = "The Structure of Ordinary Water";
  expected.subtitle =
      "New Data and Interpretations Are Yielding New Insights Into This "
      "Fascinating Substance.";
  expected.journal_title = "Science";
  expected.volume = "169";
  expected.issue = "3946";
  expected.pages = "635-641";
  expected.publisher = "American Association for the Advancement of Science (AAAS)";
  expected.doi = "10.1126/science.169.3946.635";
  // Date parts are kept as unpadded strings, for example "8" rather than "08".
  expected.date = PartialDate{"1970", "8", "14"};
  expected.source = "Crossref";
  expected.entry_type = EntryType::Article;
  EXPECT_EQ(record, expected);
}

// Answers that break the naive reading: CSL type names, a date only in
// `issued`, a suffix, a name given only as `literal`, an empty container list.
TEST(DoiRecordFromCslJson, ConvertsDataCiteAndOlderAnswers) {
  const MetadataRecord chapter =
      record_of(fixture("crossref-2019-legacy-chapter-10.1007_978-3-319-45856-4_22.json"));
  EXPECT_EQ(chapter.entry_type, EntryType::InBook);
  // For a chapter the container title becomes the series, not the book title.
  EXPECT_EQ(chapter.series, "Lecture Notes in Computer Science");
  EXPECT_FALSE(chapter.book_title.has_value());
  EXPECT_EQ(chapter.date, (PartialDate{"2016", std::nullopt, std::nullopt}));
  EXPECT_EQ(chapter.isbn, (std::vector<std::string>{"9783319458557", "9783319458564"}));
  // at() throws when there are fewer than three authors, which fails the test instead of reading
  // out of range.
  EXPECT_EQ(chapter.authors.at(2), person("Monet", "Mikaël"));

  const MetadataRecord paper =
      record_of(fixture("crossref-2019-legacy-paper-conference-10.1109_lics.2015.37.json"));
  EXPECT_EQ(paper.entry_type, EntryType::InProceedings);
  // For a conference paper the container title becomes the book title, and the month comes from
  // the date parts.
  EXPECT_EQ(paper.book_title, "2015 30th Annual ACM/IEEE Symposium on Logic in Computer Science");
  EXPECT_EQ(paper.date, (PartialDate{"2015", "7", std::nullopt}));

  const MetadataRecord zenodo =
      record_of(fixture("datacite-2023-zenodo-type-article-10.5281_zenodo.8242099.json"),
                "10.5281/zenodo.8242099");
  // Zenodo's "article" type maps to Misc, and no container field is filled in.
  EXPECT_EQ(zenodo.entry_type, EntryType::Misc);
  EXPECT_EQ(zenodo.date, (PartialDate{"2023", "8", "12"}));
  EXPECT_EQ(zenodo.title, "Shield Bugs (Nymphs)");
  EXPECT_EQ(zenodo.authors, (std::vector<PersonName>{person("Willighagen", "Lars"),
                                                     person("Puchkov", "Vasily Georgievich")}));
  EXPECT_FALSE(zenodo.journal_title || zenodo.book_title || zenodo.series);
  EXPECT_EQ(zenodo.publisher, "Zenodo");
  EXPECT_EQ(zenodo.doi, "10.5281/zenodo.8242099");

  const MetadataRecord hall =
      record_of(fixture("crossref-2024-journal-article-10.1021_ja01577a030.json"));
  EXPECT_EQ(hall.authors, (std::vector<PersonName>{person("Hall", "H. K.", "Jr.")}));
  EXPECT_EQ(hall.date, (PartialDate{"1957", "10", std::nullopt}));

  const MetadataRecord literal =
      record_of(fixture("datacite-2019-literal-author-10.13140_2.1.4786.4648.json"));
  EXPECT_EQ(literal.authors, (std::vector<PersonName>{person("Bhojaraju Gunjal")}));
  EXPECT_EQ(literal.date, (PartialDate{"2015", std::nullopt, std::nullopt}));

  const MetadataRecord blog =
      record_of(fixture("crossref-2024-posted-content-10.59350_hhtcn-zah03.json"));
  EXPECT_EQ(blog.entry_type, EntryType::Misc);
  EXPECT_FALSE(blog.journal_title || blog.book_title || blog.series);
}

// The smaller rules of the conversion, one answer each.
TEST(DoiRecordFromCslJson, AppliesTheFieldRules) {
  // A blank title is dropped. The last element of the container list becomes the book title, with
  // its entity decoded, while a plain "&" in the publisher is kept as written. A correction does
  // not set retracted, and an empty `published` falls back to `issued`, giving 2019 and month 2.
  // No keywords are produced.
  MetadataRecord r = record_of(R"({"type": "dataset", "title": "   ",
      "container-title": ["Series", "Proceedings &amp; More"], "publisher": "A & B",
      "updated-by": [{"type": "correction"}], "published": {"date-parts": []},
      "issued": {"date-parts": [[2019, 2]]}})");
  EXPECT_FALSE(r.title.has_value());
  EXPECT_EQ(r.book_title, "Proceedings & More");
  EXPECT_EQ(r.publisher, "A & B");
  EXPECT_FALSE(r.retracted.has_value());
  EXPECT_EQ(r.date, (PartialDate{"2019", "2", std::nullopt}));
  EXPECT_EQ(r.urls, (std::vector<std::string>{"https://doi.org/10.1000/x"}));
  EXPECT_TRUE(r.keywords.empty());

  // This second body shows several rules at once. The title is decoded and capitalised, while the
  // subtitle takes the first list element and is capitalised without decoding entities. The
  // article number becomes the eid, and a retraction sets retracted. Authors with neither given
  // nor family name are dropped, even with a suffix. A single editor initial gets a dot, and
  // `published` (year only) wins over the fuller `issued`.
  r = record_of(R"({"type": "book-chapter", "title": "Deep &amp; wide",
      "subtitle": ["tom &amp; jerry &nbsp;", "second"], "container-title": "Lecture notes",
      "article-number": "e7", "updated-by": [{"type": "retraction"}],
      "author": [{"given": "Xu", "family": "wang"}, {}, {"suffix": "Jr."}],
      "editor": [{"family": "Editor", "given": "E"}],
      "published": {"date-parts": [[2020]]}, "issued": {"date-parts": [[1999, 1, 1]]}})");
  EXPECT_EQ(r.title, "Deep & Wide");
  EXPECT_EQ(r.subtitle, "Tom &amp; Jerry &nbsp;");
  EXPECT_EQ(r.series, "Lecture notes");
  EXPECT_EQ(r.eid, "e7");
  EXPECT_EQ(r.retracted, true);
  EXPECT_EQ(r.authors, (std::vector<PersonName>{person("Wang", "Xu")}));
  EXPECT_EQ(r.editors, (std::vector<PersonName>{person("Editor", "E.")}));
  EXPECT_EQ(r.date, (PartialDate{"2020", std::nullopt, std::nullopt}));

  // The unknown type is reported only after the JSON has been read successfully.
  const auto unknown = doi_record_from_csl_json(R"({"type": "reference-entry"})", "10.1000/x");
  ASSERT_FALSE(unknown.has_value());
  EXPECT_EQ(unknown.error().message, "Unknown DOI metadata type: `reference-entry`");
}

// The URL recorded is the public resolver's, wherever the answer came from.
TEST(DoiRecordFromCslJson, RecordsTheResolverUrl) {
  // The DOI keeps its letter case both in the URL and in the doi field.
  const MetadataRecord r = record_of(R"({"type": "other"})", "10.1000/Y");
  EXPECT_EQ(r.urls, (std::vector<std::string>{"https://doi.org/10.1000/Y"}));
  EXPECT_EQ(r.doi, "10.1000/Y");
}

}  // namespace
}  // namespace citeforge::sync
