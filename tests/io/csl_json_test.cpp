/*
 * Tests the CSL-JSON conversion in both directions: `to_csl_entry` turns a `GenericEntry` into a
 * `CslEntry`, `write_csl_json` and `write_csl_json_object` render records as indented JSON, and
 * `read_csl_json` and `parse_csl_entries` parse text back. Each returns a result that holds either
 * the value or an error with a message. Writer tests compare exact text and also check it against
 * the JSON library's own pretty printing. Reader tests cover type mapping, rejected input, round
 * trips, stored resolver answers and live pandoc output.
 */
#include "io/csl_json.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "test_support.hpp"

namespace citeforge {
namespace {

namespace fs = std::filesystem;

// Loads a stored resolver answer from the source tree, under the folder the macro
// `CITEFORGE_SOURCE_DIR` names.
std::string fixture(const std::string& name) {
  return read_text(fs::path(CITEFORGE_SOURCE_DIR) / "tests" / "fixtures" / "doi-csl-json" / name);
}

// Our own layout equals the JSON library's two-space pretty printing of the
// same document (member order kept), escapes included.
void expect_canonical_json(const std::string& text) {
  // `ordered_json` keeps members in the order they appear in the text, so `dump` can reproduce the
  // writer's order; a sorting object type would reorder keys and fail the comparison.
  nlohmann::ordered_json parsed;
  try {
    parsed = nlohmann::ordered_json::parse(text);
  } catch (const nlohmann::json::exception& e) {
    // `FAIL()` returns from this function, so text that is not JSON never reaches the comparison
    // below.
    FAIL() << "not JSON: " << e.what() << "\n" << text;
  }
  EXPECT_EQ(parsed.dump(2), text);
}

// ---------------------------------------------------------------------------
// Writing

TEST(WriteCslJson, WritesMembersInOrderWithTwoSpaceIndent) {
  GenericEntry entry;
  entry.key = "k";
  entry.entry_type = EntryType::Article;
  // Names are given as family, given, suffix. The writer puts `given` before `family`, and leaves
  // out any part that is missing, as for Plato.
  entry.authors = {{"Doe", "John", "Jr."}, {"Plato", std::nullopt, std::nullopt}};
  // The day "x" is no number, so the date parts stop after year and month: [2020, 3].
  entry.date = PartialDate{"2020", "3", "x"};
  // The expected text shows how the fields are used. Tab and newline in the title become single
  // spaces and the subtitle is joined with ": ". For an article the journal title is the
  // container, so "B" is dropped. The numeric date wins over the Year field "1999".
  entry.fields = {{FieldKind::Authors, ""},
                  {FieldKind::DatePublished, ""},
                  {FieldKind::Title, "A \"quoted\"\ttitle\n\x01 – ü"},
                  {FieldKind::Subtitle, "Sub"},
                  {FieldKind::JournalTitle, "J"},
                  {FieldKind::BookTitle, "B"},
                  {FieldKind::Year, "1999"},
                  {FieldKind::Doi, "10.1/x"}};
  const CslEntry csl = to_csl_entry(entry);
  // `std::span(&csl, 1)` views the single record as a list of one.
  const auto text = write_csl_json(std::span(&csl, 1));
  ASSERT_TRUE(text.has_value());
  // Members appear in the writer's fixed order, not the order of the entry's fields, and the text
  // ends without a newline.
  EXPECT_EQ(*text, R"([
  {
    "id": "k",
    "type": "article-journal",
    "author": [
      {
        "given": "John",
        "family": "Doe",
        "suffix": "Jr."
      },
      {
        "family": "Plato"
      }
    ],
    "title": "A \"quoted\" title \u0001 – ü: Sub",
    "container-title": "J",
    "DOI": "10.1/x",
    "issued": {
      "date-parts": [
        [
          2020,
          3
        ]
      ]
    }
  }
])");
  expect_canonical_json(*text);
}

TEST(WriteCslJson, WritesEmptyListsAndSingleObjects) {
  // An empty list and an empty record are written on one line, with no inner line break.
  EXPECT_EQ(write_csl_json({}).value(), "[]");
  EXPECT_EQ(write_csl_json_object(CslEntry{}).value(), "{}");
  CslEntry only_name;
  // A name whose parts are all empty is still written, as `{}`, rather than dropped.
  only_name.editor = {CslEntry::Author{}};
  EXPECT_EQ(write_csl_json_object(only_name).value(), "{\n  \"editor\": [\n    {}\n  ]\n}");
}

TEST(WriteCslJson, FailsOnTextThatIsNotUtf8) {
  CslEntry entry;
  // "\xC3" is a UTF-8 lead byte with no continuation byte after it, so the title is not valid
  // UTF-8.
  entry.title = "bad \xC3";
  const auto text = write_csl_json(std::span(&entry, 1));
  ASSERT_FALSE(text.has_value());
  EXPECT_EQ(text.error().message, "csl_json(): Failed to convert data to JSON");
  // The single-object writer rejects the same text.
  EXPECT_FALSE(write_csl_json_object(entry).has_value());
}

// What `to_csl_entry` takes from an entry.
TEST(ToCslEntry, MapsDatesAndContainers) {
  // Each case sets only fields and date; `issued` and `container` are what the conversion must
  // produce.
  struct Case {
    const char* name;
    std::vector<std::pair<FieldKey, std::string>> fields;
    std::optional<PartialDate> date;
    std::optional<CslDate> issued;
    std::optional<std::string> container;
  };
  // Month names such as "mar" count as numbers (3). When a book title is present it beats both a
  // journal title and a series, whichever comes first.
  const Case cases[] = {
      {"year and month fields give year and month",
       {{FieldKind::Year, "2020"}, {FieldKind::Month, "mar"}},
       std::nullopt,
       CslDate{{{2020, 3}}},
       std::nullopt},
      {"a month that is no number ends the parts",
       {},
       PartialDate{"2020", "xx", "1"},
       CslDate{{{2020}}},
       std::nullopt},
      {"a plus sign is allowed",
       {},
       PartialDate{"+2020", "+3", "+04"},
       CslDate{{{2020, 3, 4}}},
       std::nullopt},
      {"a year that is no number lets the year field count",
       {{FieldKind::Year, "2019"}},
       PartialDate{"n.d.", "3", std::nullopt},
       CslDate{{{2019}}},
       std::nullopt},
      {"the last year field counts",
       {{FieldKind::Year, "2018"}, {FieldKind::Year, "2019"}},
       std::nullopt,
       CslDate{{{2019}}},
       std::nullopt},
      {"no number anywhere",
       {{FieldKind::Year, "2020a"}},
       std::nullopt,
       std::nullopt,
       std::nullopt},
      {"journal then book title",
       {{FieldKind::JournalTitle, "J"}, {FieldKind::BookTitle, "B"}},
       std::nullopt,
       std::nullopt,
       "B"},
      {"book title then journal",
       {{FieldKind::BookTitle, "B"}, {FieldKind::JournalTitle, "J"}},
       std::nullopt,
       std::nullopt,
       "B"},
      {"series last",
       {{FieldKind::BookTitle, "B"}, {FieldKind::Series, "S"}},
       std::nullopt,
       std::nullopt,
       "B"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GenericEntry entry;
    entry.fields = c.fields;
    entry.date = c.date;
    const CslEntry csl = to_csl_entry(entry);
    EXPECT_EQ(csl.issued, c.issued);
    EXPECT_EQ(csl.container_title, c.container);
    // With no entry type, the CSL type falls back to "document".
    EXPECT_EQ(csl.type, "document");
    // An id is always produced, even though these cases assign no key.
    EXPECT_TRUE(csl.id.has_value());
  }
}

TEST(ToCslEntry, CarriesTheFieldsCslKnows) {
  GenericEntry entry;
  entry.key = "k";
  entry.entry_type = EntryType::InCollection;
  // Eid, Chapter and the unknown key "x" have no CSL member, and the expected record has nothing
  // for them.
  entry.fields = {
      {FieldKind::Volume, "1"},    {FieldKind::Issue, "2"},        {FieldKind::Pages, "3-4"},
      {FieldKind::Publisher, "P"}, {FieldKind::Issn, "1234-5678"}, {FieldKind::Isbn, "978"},
      {FieldKind::Url, "u"},       {FieldKind::Abstract, "a"},     {FieldKind::Keywords, "k"},
      {FieldKind::Note, "n"},      {FieldKind::Language, "en"},    {FieldKind::Place, "Rome"},
      {FieldKind::Eid, "e"},       {FieldKind::Chapter, "c"},      {FieldKey::unknown("x"), "x"}};
  CslEntry expected;
  expected.id = "k";
  // An `InCollection` entry becomes a CSL "chapter".
  expected.type = "chapter";
  expected.volume = "1";
  expected.issue = "2";
  expected.page = "3-4";
  expected.publisher = "P";
  expected.issn = "1234-5678";
  expected.isbn = "978";
  expected.url = "u";
  expected.abstract = "a";
  expected.keyword = "k";
  expected.note = "n";
  expected.language = "en";
  // The Place field goes to `publisher-place`.
  expected.publisher_place = "Rome";
  // Comparing whole records also proves that nothing else is set, such as a title or a date.
  EXPECT_EQ(to_csl_entry(entry), expected);
}

// Text becomes plain, names literal where braced whole, and the fields a
// .bib entry spreads over several places meet in the members CSL has.
TEST(ToCslEntry, WritesPlainTextAndJoinsWhatBelongsTogether) {
  GenericEntry entry;
  entry.key = "k";
  entry.entry_type = EntryType::Article;
  // The TeX accent `{\"u}` decodes to "ü". A name braced as a whole becomes a literal. A name
  // braced in parts becomes a family name with the braces removed, and it is not split at "and".
  entry.authors = {{"M{\\\"u}ller", "Hans", std::nullopt},
                   {"{World Health Organization}", std::nullopt, std::nullopt},
                   {"{Barnes} and {Noble}", std::nullopt, std::nullopt}};
  // The DatePublished value "2019-01/2021-12" is a range, so `issued` gets two lists of date
  // parts, for the start and the end.
  entry.date = PartialDate{"2019", "01", std::nullopt};
  entry.fields = {{FieldKind::Authors, ""},
                  {FieldKind::DatePublished, "2019-01/2021-12"},
                  {FieldKind::BookTitle, "Unused {Book}"},
                  {FieldKind::Title, "The \\emph{Best}\n    of {\\TeX}"},
                  {FieldKind::Subtitle, "A~Study"},
                  {FieldKind::JournalTitle, "J. \\& {P}"},
                  {FieldKind::Series, "LNCS"},
                  {FieldKind::Pages, "1\u20139"},
                  {FieldKey::unknown("school"), "MIT"},
                  {FieldKind::Url, "http://x.org/a\\_b"}};
  CslEntry expected;
  expected.id = "k";
  expected.type = "article-journal";
  expected.author = {
      {"Hans", "M\u00fcller", std::nullopt, std::nullopt, std::nullopt},
      {std::nullopt, std::nullopt, std::nullopt, std::nullopt, "World Health Organization"},
      {std::nullopt, "Barnes and Noble", std::nullopt, std::nullopt, std::nullopt}};
  expected.title = "The Best of TeX: A\u00a0Study";
  expected.container_title = "J. & P";
  expected.collection_title = "LNCS";
  expected.page = "1-9";
  expected.publisher = "MIT";
  expected.url = "http://x.org/a\\_b";
  expected.issued = CslDate{{{2019, 1}, {2021, 12}}};
  EXPECT_EQ(to_csl_entry(entry), expected);

  // A publisher of its own wins over the institution; a report's number
  // stays its number.
  GenericEntry report;
  report.entry_type = EntryType::TechReport;
  report.fields = {{FieldKind::Institution, "MIT"},
                   {FieldKind::Publisher, "MIT Press"},
                   {FieldKey::unknown("number"), "TR-1"}};
  const CslEntry csl = to_csl_entry(report);
  // The Publisher field wins over the Institution field, whatever order they come in.
  EXPECT_EQ(csl.publisher, "MIT Press");
  // The unknown key "number" fills CSL `number`, and nothing goes to `issue`.
  EXPECT_EQ(csl.number, "TR-1");
  EXPECT_EQ(csl.issue, std::nullopt);
}

// ---------------------------------------------------------------------------
// Reading files

TEST(ReadCslJson, ReadsEntriesIntoTheModel) {
  // The input covers several rules. A literal name ignores its "given". A dropping particle is put
  // before the family name. "publisher_place" with an underscore is an unknown member and is
  // skipped, like the nested "unknown" member and the null "note".
  const auto entries = read_csl_json(R"([
    {"id": "a", "type": "book", "container-title": "Lecture Notes", "title": "T",
     "author": [{"literal": "World Health Organization", "given": "ignored"},
                {"dropping-particle": "van", "family": "Gogh", "given": "Vincent", "suffix": "Jr."},
                {"dropping-particle": "de"}],
     "editor": [{"family": "E"}],
     "issued": {"date-parts": [[2020, 3, 7], [2021]]},
     "publisher_place": "old", "publisher-place": "Berlin", "unknown": {"nested": [1, 2]},
     "volume": "12", "number": "3", "page": "5-9", "DOI": "10.1/x", "URL": "u", "note": null},
    {"type": "article", "container-title": "Nature", "issued": {"date-parts": [[-380, 2]]}},
    {"issued": {"date-parts": []}},
    {"issued": {"literal": "forthcoming"}}
  ])");
  ASSERT_TRUE(entries.has_value()) << entries.error().message;
  // Each of the four objects becomes an entry, even the ones with nothing readable in them.
  ASSERT_EQ(entries->size(), 4u);

  const GenericEntry& a = (*entries)[0];
  EXPECT_EQ(a.key, "a");
  EXPECT_EQ(a.entry_type, EntryType::Book);
  const std::vector<PersonName> authors = {
      {"{World Health Organization}", std::nullopt, std::nullopt},
      {"van Gogh", "Vincent", "Jr."},
      {"de", std::nullopt, std::nullopt}};
  EXPECT_EQ(a.authors, authors);
  EXPECT_EQ(a.editors, (std::vector<PersonName>{{"E", std::nullopt, std::nullopt}}));
  // Only the first list of date parts counts, stored as text; the range's end [2021] is dropped.
  EXPECT_EQ(a.date, (PartialDate{"2020", "3", "7"}));
  // The reader emits fields in its own fixed order, not the JSON order; for example, URL comes
  // before DOI. Empty Authors, Editors and DatePublished fields come first, and "number" becomes
  // Issue.
  const std::vector<std::pair<FieldKey, std::string>> fields = {
      {FieldKind::Authors, ""},
      {FieldKind::Editors, ""},
      {FieldKind::DatePublished, ""},
      {FieldKind::Title, "T"},
      {FieldKind::Series, "Lecture Notes"},
      {FieldKind::Volume, "12"},
      {FieldKind::Issue, "3"},
      {FieldKind::Pages, "5-9"},
      {FieldKind::Url, "u"},
      {FieldKind::Doi, "10.1/x"},
      {FieldKind::Place, "Berlin"}};
  EXPECT_EQ(a.fields, fields);

  const GenericEntry& b = (*entries)[1];
  // "article" is no CSL type the reader maps, so no entry type is set, and its container title is
  // read as the journal title.
  EXPECT_FALSE(b.entry_type.has_value());
  EXPECT_FALSE(b.key.has_value());
  EXPECT_EQ(b.field(FieldKind::JournalTitle), "Nature");
  // A negative year is kept as "-380".
  EXPECT_EQ(b.date, (PartialDate{"-380", "2", std::nullopt}));

  // An empty date-parts list and a literal-only date both give no date, and then no fields at all,
  // not even the empty DatePublished field.
  for (std::size_t i : {2u, 3u}) {
    EXPECT_FALSE((*entries)[i].date.has_value());
    EXPECT_TRUE((*entries)[i].fields.empty());
  }
}

// The container title's destination for each CSL type.
TEST(ReadCslJson, MapsTypes) {
  // Only "article-journal" and unmapped types send the container to JournalTitle; "book" sends it
  // to Series and the other mapped types send it to BookTitle.
  const std::tuple<const char*, std::optional<EntryType>, FieldKind> cases[] = {
      {"article-journal", EntryType::Article, FieldKind::JournalTitle},
      {"book", EntryType::Book, FieldKind::Series},
      {"chapter", EntryType::InBook, FieldKind::BookTitle},
      {"paper-conference", EntryType::InProceedings, FieldKind::BookTitle},
      {"dataset", EntryType::Dataset, FieldKind::BookTitle},
      {"report", EntryType::TechReport, FieldKind::BookTitle},
      {"thesis", EntryType::Thesis, FieldKind::BookTitle},
      {"webpage", EntryType::Online, FieldKind::BookTitle},
      {"manuscript", EntryType::Unpublished, FieldKind::BookTitle},
      {"document", EntryType::Misc, FieldKind::BookTitle},
      {"journal-article", std::nullopt, FieldKind::JournalTitle},
  };
  for (const auto& [type, entry_type, container] : cases) {
    SCOPED_TRACE(type);
    const auto entries =
        read_csl_json(std::string(R"([{"type": ")") + type + R"(", "container-title": "C"}])");
    ASSERT_TRUE(entries.has_value());
    EXPECT_EQ(entries->at(0).entry_type, entry_type);
    // Exactly one field, so the type member adds none.
    ASSERT_EQ(entries->at(0).fields.size(), 1u);
    EXPECT_EQ(entries->at(0).fields[0].first, FieldKey(container));
  }
}

// Malformed text and mistyped members fail the whole read.
TEST(ReadCslJson, RejectsBadInput) {
  // Error messages are compared by prefix only. Entries are counted from 1 and name or date
  // indices from 0. For example, `[{"id": "a"` has 11 characters, so the error is at column 12,
  // just past the end.
  const std::pair<const char*, const char*> cases[] = {
      {"[{\"id\": \"a\"", "parse error at line 1, column 12"},
      {"", "parse error at line 1, column 1"},
      {"{\"id\": \"a\"}", "invalid type: expected a list of CSL-JSON entries, found an object"},
      {"[{}, 1]", "invalid type in entry 2: expected an object, found an integer"},
      {"[{\"volume\": 12}]",
       "invalid type for `volume` in entry 1: expected a string, found an integer"},
      {"[{\"title\": [\"T\"]}]",
       "invalid type for `title` in entry 1: expected a string, found an array"},
      {"[{\"title\": \"a\", \"title\": \"b\"}]", "duplicate key `title` in a JSON object"},
      {"[{\"author\": [{\"family\": \"a\", \"family\": \"b\"}]}]",
       "duplicate key `family` in a JSON object"},
      {"[{\"author\": {\"family\": \"a\"}}]",
       "invalid type for `author` in entry 1: expected a list of names, found an object"},
      {"[{\"author\": [{\"given\": 1}]}]",
       "invalid type for `author[0].given` in entry 1: expected a string, found an integer"},
      {"[{\"issued\": {\"date-parts\": [[2020.5]]}}]",
       "invalid type for `issued.date-parts[0][0]` in entry 1: expected an integer, found a "
       "floating-point number"},
      {"[{\"issued\": {\"date-parts\": [2020]}}]",
       "invalid type for `issued.date-parts[0]` in entry 1: expected a list of integers, found an "
       "integer"},
      {"[{\"issued\": \"2020\"}]",
       "invalid type for `issued` in entry 1: expected an object, found a string"},
  };
  for (const auto& [text, message] : cases) {
    SCOPED_TRACE(text);
    const auto entries = read_csl_json(text);
    ASSERT_FALSE(entries.has_value());
    EXPECT_TRUE(entries.error().message.starts_with(message)) << entries.error().message;
  }
  // Blanks around an empty list are allowed, and the list reads as no entries.
  EXPECT_TRUE(read_csl_json(" [ ] ")->empty());
  // Equal keys in different objects are no duplicates.
  EXPECT_TRUE(
      read_csl_json(R"([{"id": "a"}, {"id": "a", "author": [{"family": "x"}, {"family": "y"}]}])"));
}

// Written files read back to the same records.
TEST(ReadCslJson, ReadsWhatItWrites) {
  // Every member of the record is set, including particle and suffix names, a literal name and a
  // date.
  CslEntry full;
  full.id = "k";
  full.type = "paper-conference";
  full.author = {{"A", "B", "van", "Jr.", std::nullopt},
                 {std::nullopt, std::nullopt, std::nullopt, std::nullopt, "L"}};
  full.editor = {{"E", "F", std::nullopt, std::nullopt, std::nullopt}};
  // Each string member gets a quote, a backslash, a slash and a newline, to test escaping on every
  // member.
  for (auto* member : {&full.title, &full.container_title, &full.collection_title, &full.volume,
                       &full.issue, &full.number, &full.page, &full.publisher, &full.issn,
                       &full.isbn, &full.url, &full.abstract, &full.keyword, &full.note, &full.doi,
                       &full.language, &full.publisher_place}) {
    *member = "v\"\\/\n";
  }
  full.issued = CslDate{{{2020, 1, 2}}};
  // An empty record goes along with the full one, to show that `{}` also reads back unchanged.
  const std::vector<CslEntry> records = {full, CslEntry{}};
  const auto text = write_csl_json(records);
  ASSERT_TRUE(text.has_value());
  expect_canonical_json(*text);
  // `parse_csl_entries` returns `CslEntry` records rather than entries, so equality shows that the
  // parser is the exact inverse of the writer.
  const auto read = parse_csl_entries(*text);
  ASSERT_TRUE(read.has_value()) << read.error().message;
  EXPECT_EQ(*read, records);
}

// Answers of the DOI resolver are single objects; inside a list, those whose
// container title is a string read as file entries.
TEST(ReadCslJson, ReadsResolverAnswersAsFileEntries) {
  // The fixture holds one object, so brackets make it a one-entry list.
  const auto science = read_csl_json(
      "[" + fixture("crossref-2026-journal-article-10.1126_science.169.3946.635.json") + "]");
  ASSERT_TRUE(science.has_value()) << science.error().message;
  const GenericEntry& entry = science->at(0);
  EXPECT_FALSE(entry.entry_type.has_value());  // "journal-article" is no CSL type
  EXPECT_EQ(entry.field(FieldKind::Title), "The Structure of Ordinary Water");
  EXPECT_EQ(entry.field(FieldKind::JournalTitle), "Science");
  EXPECT_EQ(entry.field(FieldKind::Doi), "10.1126/science.169.3946.635");
  // The resolver's family "Frank" and given "Henry S." map straight to the name parts.
  EXPECT_EQ(entry.authors, (std::vector<PersonName>{{"Frank", "Henry S.", std::nullopt}}));
  // The resolver's list of ISSNs is kept whole, its issue as the issue.
  EXPECT_EQ(entry.field(FieldKind::Issn), "0036-8075, 1095-9203");
  EXPECT_EQ(entry.field(FieldKind::Issue), "3946");

  const auto literal = read_csl_json(
      "[" + fixture("datacite-2019-literal-author-10.13140_2.1.4786.4648.json") + "]");
  ASSERT_TRUE(literal.has_value()) << literal.error().message;
  EXPECT_EQ(literal->at(0).entry_type, EntryType::Article);
  // The resolver's literal author is read like a file's literal, as a braced family name.
  EXPECT_EQ(literal->at(0).authors,
            (std::vector<PersonName>{{"{Bhojaraju Gunjal}", std::nullopt, std::nullopt}}));
  // Only a year is present, so month and day stay empty.
  EXPECT_EQ(literal->at(0).date, (PartialDate{"2015", std::nullopt, std::nullopt}));

  // Crossref sends an empty list where the file format has a string.
  const auto posted =
      read_csl_json("[" + fixture("crossref-2024-posted-content-10.59350_hhtcn-zah03.json") + "]");
  // A single mistyped member fails the read of the whole list.
  ASSERT_FALSE(posted.has_value());
  EXPECT_EQ(posted.error().message,
            "invalid type for `container-title` in entry 1: expected a string, found an array");
}

// pandoc's CSL-JSON for real bibliographies reads entry for entry.
TEST(ReadCslJson, ReadsPandocOutputForCorpusFiles) {
  // A nonzero status from the shell means pandoc could not be run, so the test is skipped rather
  // than failed.
  if (std::system("pandoc --version > /dev/null 2>&1") != 0)
    GTEST_SKIP() << "pandoc is not installed";
  testing::TempDir dir;
  for (const char* name :
       {"plk__biber__dateformats.bib", "plk__biblatex__biblatex-examples.bib",
        "JabRef__jabref__jabref-authors.bib", "mne-tools__mne-python__references.bib"}) {
    SCOPED_TRACE(name);
    // Each corpus file is converted into the same output file, which pandoc overwrites on every
    // pass.
    const fs::path json = dir.path() / "out.json";
    // Both paths are single-quoted so the shell passes any spaces in them unchanged.
    const std::string command = "pandoc -f biblatex -t csljson '" +
                                (fs::path(CITEFORGE_CORPUS_DIR) / name).string() + "' -o '" +
                                json.string() + "' 2> /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::string text = read_text(json);
    const auto entries = read_csl_json(text);
    ASSERT_TRUE(entries.has_value()) << entries.error().message;
    // The library's own parse of the same text is the reference for counts, ids and titles.
    const auto reference = nlohmann::json::parse(text);
    ASSERT_EQ(entries->size(), reference.size());
    for (std::size_t i = 0; i < entries->size(); ++i) {
      const auto& expected = reference[i];
      EXPECT_EQ(entries->at(i).key, expected.at("id").get<std::string>());
      // Titles are compared only where pandoc wrote one, and must come through unchanged.
      if (expected.contains("title")) {
        EXPECT_EQ(entries->at(i).field(FieldKind::Title), expected["title"].get<std::string>());
      }
      // `value` gives an empty array when "author" is absent, so such entries must read with no
      // authors.
      EXPECT_EQ(entries->at(i).authors.size(),
                expected.value("author", nlohmann::json::array()).size());
    }
  }
}

}  // namespace
}  // namespace citeforge
