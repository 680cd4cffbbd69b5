/*
 * Checks the bibliographic entry model through its public functions: field lookup and year on a
 * GenericEntry, entry-type names per dialect, field-key mapping, person-name and name-list parsing
 * and formatting, partial dates, and add_bibtex_field, which feeds all of these into one entry.
 * Most tests are case tables run in a loop under SCOPED_TRACE, so a failure names its row.
 * CapturedWarnings swaps the global warning sink for the length of a test so warnings can be
 * compared as text. The person helper builds PersonName values with absent parts left empty.
 */
#include "model/generic_entry.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "base/warning.hpp"

namespace citeforge {
namespace {

// Collects warnings for the lifetime of the object.
class CapturedWarnings {
 public:
  // Installs a sink that appends each warning to lines_ and keeps the sink it replaced. lines_ is
  // declared before previous_, so it already exists when the capturing sink is installed. The
  // lambda captures this, which is why copying is deleted: a copy's sink would still point at the
  // original.
  CapturedWarnings()
      : previous_(set_warning_sink([this](std::string_view text) { lines_.emplace_back(text); })) {}
  // Puts the earlier sink back so later warnings go where they went before. Nested instances
  // unwind correctly only if they are destroyed in reverse order.
  ~CapturedWarnings() { set_warning_sink(std::move(previous_)); }
  CapturedWarnings(const CapturedWarnings&) = delete;
  CapturedWarnings& operator=(const CapturedWarnings&) = delete;
  [[nodiscard]] const std::vector<std::string>& lines() const { return lines_; }

 private:
  std::vector<std::string> lines_;
  // The sink that was active before construction, handed back to set_warning_sink by the
  // destructor.
  WarningSink previous_;
};

// family is always set. A null given or suffix leaves that part nullopt, so person("King",
// nullptr, "Jr.") has a suffix but no given name.
PersonName person(const char* family, const char* given = nullptr, const char* suffix = nullptr) {
  PersonName name{family, std::nullopt, std::nullopt};
  if (given != nullptr) name.given = given;
  if (suffix != nullptr) name.suffix = suffix;
  return name;
}

// field returns the first value stored under a key, in insertion order, so "Second" is never seen.
// Unknown keys compare by their name, so "numbers" misses "number". The bare Unknown kind matches
// none of them.
TEST(GenericEntry, LooksUpTheFirstFieldOfAKey) {
  GenericEntry entry;
  entry.fields = {{FieldKey::unknown("number"), "7"},
                  {FieldKind::Title, "First"},
                  {FieldKind::Title, "Second"}};
  EXPECT_EQ(entry.field(FieldKind::Title), "First");
  EXPECT_EQ(entry.field(FieldKey::unknown("number")), "7");
  EXPECT_EQ(entry.field(FieldKey::unknown("numbers")), std::nullopt);
  EXPECT_EQ(entry.field(FieldKind::Unknown), std::nullopt);
  EXPECT_EQ(entry.field(FieldKind::Note), std::nullopt);
}

// year() is empty with neither source and takes the date's year once a date is set. It switches to
// the Year field as soon as one is added, even though the date still says 2019.
TEST(GenericEntry, YearPrefersTheYearFieldOverTheDate) {
  GenericEntry entry;
  EXPECT_EQ(entry.year(), std::nullopt);
  entry.date = parse_partial_date("2019-03-02");
  EXPECT_EQ(entry.year(), "2019");
  entry.fields.emplace_back(FieldKind::Year, "2020");
  EXPECT_EQ(entry.year(), "2020");
}

// Rows where the dialects disagree.
TEST(EntryTypeNames, DifferPerDialect) {
  struct Case {
    EntryType type;
    const char* bibtex;
    const char* biblatex;
    const char* csl;
  };
  // Each row gives one EntryType's name in BibTeX, BibLaTeX and CSL. For example, Online has no
  // BibTeX or BibLaTeX name here and falls to misc, while CSL calls it webpage.
  const Case cases[] = {
      {EntryType::Article, "article", "article", "article-journal"},
      {EntryType::Dataset, "misc", "misc", "dataset"},
      {EntryType::MastersThesis, "mastersthesis", "thesis", "thesis"},
      {EntryType::Thesis, "phdthesis", "thesis", "thesis"},
      {EntryType::Proceedings, "proceedings", "proceedings", "book"},
      {EntryType::InProceedings, "inproceedings", "inproceedings", "paper-conference"},
      {EntryType::TechReport, "techreport", "report", "report"},
      {EntryType::Misc, "misc", "misc", "document"},
      {EntryType::Online, "misc", "misc", "webpage"},
      {EntryType::InBook, "inbook", "inbook", "chapter"},
      {EntryType::Unpublished, "unpublished", "unpublished", "manuscript"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bibtex);
    EXPECT_EQ(bibtex_type_name(c.type), c.bibtex);
    EXPECT_EQ(biblatex_type_name(c.type), c.biblatex);
    EXPECT_EQ(csl_type_name(c.type), c.csl);
  }
}

// Input case is ignored, and conference maps to InProceedings. For a name it does not know, the
// function returns nullopt and emits one warning quoting the name lower-cased, so "Online" appears
// as "online".
TEST(EntryTypeFromBibtex, KnowsBibtexTypesOnly) {
  CapturedWarnings warnings;
  EXPECT_EQ(entry_type_from_bibtex("Article"), EntryType::Article);
  EXPECT_EQ(entry_type_from_bibtex("PHDTHESIS"), EntryType::PhdThesis);
  EXPECT_EQ(entry_type_from_bibtex("techreport"), EntryType::TechReport);
  EXPECT_EQ(entry_type_from_bibtex("Conference"), EntryType::InProceedings);
  // Known names emit no warning, whatever their case.
  EXPECT_TRUE(warnings.lines().empty());

  EXPECT_EQ(entry_type_from_bibtex("Online"), std::nullopt);
  EXPECT_EQ(entry_type_from_bibtex("thesis"), std::nullopt);
  EXPECT_EQ(warnings.lines(), (std::vector<std::string>{"Don't know BibTeX type \"online\"\n",
                                                        "Don't know BibTeX type \"thesis\"\n"}));
}

// Type names per dialect: BibTeX knows its own names (conference is
// inproceedings, booklet and manual misc); BibLaTeX its own, its aliases and
// its unsupported types.
TEST(EntryTypeInDialect, ReadsEachDialectsNames) {
  struct Case {
    const char* name;
    std::optional<EntryType> bibtex;
    std::optional<EntryType> biblatex;
  };
  // A row holds a name and its type in each dialect, with nullopt where that dialect does not read
  // the name. BibLaTeX also folds aliases such as www into Online and mvbook or collection into
  // Book. It reads names like customa or software as Misc, while lecture is known to neither
  // dialect.
  const Case cases[] = {
      {"article", EntryType::Article, EntryType::Article},
      {"conference", EntryType::InProceedings, EntryType::InProceedings},
      {"phdthesis", EntryType::PhdThesis, EntryType::PhdThesis},
      {"techreport", EntryType::TechReport, EntryType::TechReport},
      {"online", std::nullopt, EntryType::Online},
      {"www", std::nullopt, EntryType::Online},
      {"report", std::nullopt, EntryType::TechReport},
      {"thesis", std::nullopt, EntryType::Thesis},
      {"dataset", std::nullopt, EntryType::Dataset},
      {"mvbook", std::nullopt, EntryType::Book},
      {"collection", std::nullopt, EntryType::Book},
      {"inreference", std::nullopt, EntryType::InCollection},
      {"periodical", std::nullopt, EntryType::Misc},
      {"software", std::nullopt, EntryType::Misc},
      {"booklet", EntryType::Misc, EntryType::Misc},
      {"manual", EntryType::Misc, EntryType::Misc},
      {"customa", std::nullopt, EntryType::Misc},
      {"lecture", std::nullopt, std::nullopt},
      {"Article", std::nullopt, std::nullopt},  // callers lower-case first
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Unlike entry_type_from_bibtex, this takes the name as given, so "Article" matches nothing in
    // either dialect.
    EXPECT_EQ(entry_type_in_dialect(c.name, Dialect::BibTeX), c.bibtex);
    EXPECT_EQ(entry_type_in_dialect(c.name, Dialect::BibLaTeX), c.biblatex);
  }
}

// A kept type name is written where the writer's dialect reads it as the
// entry's type, or when the type is unknown; else the dialect's own name.
TEST(BibTypeName, KeepsTheNameReadWhereTheDialectAgrees) {
  struct Case {
    std::optional<EntryType> type;
    const char* kept;  // nullptr: none
    const char* bibtex;
    const char* biblatex;
  };
  // Trace of the first row: the entry is a Book kept as "mvbook". BibTeX does not read mvbook as
  // Book, so its own name book is written, while BibLaTeX does and keeps mvbook. An unknown type
  // keeps its name in both dialects, as lecture does. With no kept name and no type, both fall
  // back to misc.
  const Case cases[] = {
      {EntryType::Book, "mvbook", "book", "mvbook"},
      {EntryType::Online, "online", "misc", "online"},
      {EntryType::InProceedings, "conference", "conference", "conference"},
      {EntryType::PhdThesis, "phdthesis", "phdthesis", "phdthesis"},
      {EntryType::Misc, "patent", "misc", "patent"},
      {EntryType::Misc, "booklet", "booklet", "booklet"},
      {std::nullopt, "lecture", "lecture", "lecture"},
      {EntryType::TechReport, nullptr, "techreport", "report"},
      {std::nullopt, nullptr, "misc", "misc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kept != nullptr ? c.kept : c.bibtex);
    GenericEntry entry;
    entry.entry_type = c.type;
    // A null kept leaves type_name unset, so bib_type_name has only entry_type to choose from.
    if (c.kept != nullptr) entry.type_name = c.kept;
    EXPECT_EQ(bib_type_name(entry, Dialect::BibTeX), c.bibtex);
    EXPECT_EQ(bib_type_name(entry, Dialect::BibLaTeX), c.biblatex);
  }
}

TEST(FieldKeyFromBibtex, MapsNamesAndContainerTitleByType) {
  struct Case {
    const char* name;
    std::optional<EntryType> type;
    FieldKey key;
  };
  // Names match regardless of case (Author, LOCATION), and aliases collapse into one kind (address
  // and location both become Place). container-title depends on the type: JournalTitle for
  // Article, Series for Book and Proceedings, BookTitle otherwise, including when the type is
  // unknown. A name with no kind becomes an unknown key holding the lower-cased name, as Number
  // becomes "number".
  const Case cases[] = {
      {"Author", EntryType::Article, FieldKind::Authors},
      {"address", EntryType::Book, FieldKind::Place},
      {"LOCATION", std::nullopt, FieldKind::Place},
      {"keyword", EntryType::Misc, FieldKind::Keywords},
      {"eprint", EntryType::Misc, FieldKind::ArchiveEprint},
      {"primaryclass", EntryType::Misc, FieldKind::ArchivePrimaryClass},
      {"date", EntryType::Misc, FieldKind::DatePublished},
      {"container-title", EntryType::Article, FieldKind::JournalTitle},
      {"container-title", EntryType::Book, FieldKind::Series},
      {"container-title", EntryType::Proceedings, FieldKind::Series},
      {"container-title", EntryType::PhdThesis, FieldKind::BookTitle},
      {"container-title", EntryType::InProceedings, FieldKind::BookTitle},
      {"container-title", std::nullopt, FieldKind::BookTitle},
      {"Number", EntryType::Article, FieldKey::unknown("number")},
      {"journaltitle", EntryType::Article, FieldKey::unknown("journaltitle")},
      {"subtitle", EntryType::Article, FieldKey::unknown("subtitle")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(field_key_from_bibtex(c.name, c.type), c.key);
  }
}

// One parse_person_name case: the input text and the PersonName it must yield.
struct NameCase {
  const char* text;
  PersonName expected;
};

// Comma forms, braced corporate names, natural order and the fallbacks for
// what the natural-order reader rejects.
TEST(ParsePersonName, ReadsEveryForm) {
  // With three comma parts, the middle moves to the suffix only when it alone is a generational
  // suffix. "King, Jr., Martin Luther" moves Jr., but in "Doe, Jr., Sr." both parts are suffixes,
  // so the plain family, given, suffix order holds. Extra commas stay in the last part ("Jr.,
  // PhD"). Suffix words are normalised ("Jr" becomes "Jr.", "3rd" becomes "III"). Texts such as
  // "van Dijk JA" or an unbalanced brace come back whole as the family name.
  const NameCase cases[] = {
      {"Curie, Marie", person("Curie", "Marie")},
      {"  Doe , John , Jr. ", person("Doe", "John", "Jr.")},
      {"Doe, John, Jr., PhD", person("Doe", "John", "Jr., PhD")},
      // BibTeX's "von Last, Jr, First", when only the middle part is a suffix.
      {"King, Jr., Martin Luther", person("King", "Martin Luther", "Jr.")},
      {"Ford, Sr, Henry", person("Ford", "Henry", "Sr")},
      {"Gates, III, William Henry", person("Gates", "William Henry", "III")},
      {"Smith, II, John", person("Smith", "John", "II")},
      {"de la Cruz, IV, Ana", person("de la Cruz", "Ana", "IV")},
      {"King, Jr.,", person("King", nullptr, "Jr.")},
      {"Doe, Jr., Sr.", person("Doe", "Jr.", "Sr.")},
      {"Smith, Joe, Bob", person("Smith", "Joe", "Bob")},
      {"Doe, Jr., John, PhD", person("Doe", "Jr.", "John, PhD")},
      {"{Smith, Jones}, Anna", person("{Smith, Jones}", "Anna")},
      {"{World Health Organization}", person("{World Health Organization}")},
      {"Ban {Ki-moon}", person("{Ki-moon}", "Ban")},
      {"Marie Curie", person("Curie", "Marie")},
      {"J. R. R. Tolkien", person("Tolkien", "J. R. R.")},
      {"Jan van der Berg", person("van der Berg", "Jan")},
      {"Martin Luther King Jr", person("King", "Martin Luther", "Jr.")},
      {"Plato", person("Plato")},
      {"Smith JA", person("Smith", "JA")},
      {"LoPresti PJ", person("LoPresti", "PJ")},
      {"Smith J.", person("Smith", "J.")},
      {"Hambrick GW Jr", person("Hambrick", "GW", "Jr.")},
      {"Smith J 3rd", person("Smith", "J", "III")},
      {"van Dijk JA", person("van Dijk JA")},
      {"et al.", person("et al.")},
      {"John {Smith", person("John {Smith")},
  };
  for (const NameCase& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(parse_person_name(c.text), c.expected);
  }
}

// The .bib writers put a generational suffix where BibTeX reads one, in the
// middle; every other name is written as its text form.
TEST(FormatBibPersonName, WritesBibtexOrderThatReadsBack) {
  struct Case {
    PersonName name;
    const char* text;
  };
  // Every row must also read back to the same PersonName, so the suffix moves to the middle only
  // where the reader would move it back. Doe, V, Jr. stays as it is because V is itself a
  // generational suffix, and "Jr., PhD" is not one suffix word.
  const Case cases[] = {
      {person("King", "Martin Luther", "Jr."), "King, Jr., Martin Luther"},
      {person("Gates", "William", "III"), "Gates, III, William"},
      {person("King", nullptr, "Jr."), "King, Jr.,"},
      {person("Curie", "Marie"), "Curie, Marie"},
      {person("{WHO}"), "{WHO}"},
      // Orders the reader would not give back: kept as the text form.
      {person("Doe", "John", "PhD"), "Doe, John, PhD"},
      {person("Doe", "V", "Jr."), "Doe, V, Jr."},
      {person("Doe", "John", "Jr., PhD"), "Doe, John, Jr., PhD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(format_bib_person_name(c.name), c.text);
    // The round trip through parse_person_name pins these layouts: any layout the reader would
    // split differently fails here.
    EXPECT_EQ(parse_person_name(c.text), c.name);
  }
}

// Present parts are joined by ", " and absent ones are skipped, so a suffix without a given name
// gives "Doe, Jr." with no empty middle. The loop checks that comma forms and a braced name
// survive parse then format unchanged.
TEST(FormatPersonName, JoinsPresentPartsAndRoundTrips) {
  EXPECT_EQ(format_person_name(person("Curie", "Marie")), "Curie, Marie");
  EXPECT_EQ(format_person_name(person("Doe", "John", "Jr.")), "Doe, John, Jr.");
  EXPECT_EQ(format_person_name(person("Doe", nullptr, "Jr.")), "Doe, Jr.");
  EXPECT_EQ(format_person_name(person("{WHO}")), "{WHO}");
  for (const char* text : {"Curie, Marie", "Doe, John, Jr.", "{Barnes and Noble}"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(format_person_name(parse_person_name(text)), text);
  }
}

TEST(ParseNameList, SplitsAtTopLevelAnd) {
  struct Case {
    const char* text;
    std::vector<PersonName> names;
  };
  // "and" splits in any letter case, but only as a whole word outside braces, so "{Barnes and
  // Noble}", Standard and Andrews stay intact. Any whitespace, tabs and newlines included, may
  // surround it, and TeX accents are converted in each name. After the extra closing braces in
  // "{B}}}", no later "and" splits. Empty parts from a leading or trailing "and" are dropped, and
  // empty text gives no names.
  const Case cases[] = {
      {"Alice Smith and {Barnes and Noble} and Bob Jones",
       {person("Smith", "Alice"), person("{Barnes and Noble}"), person("Jones", "Bob")}},
      {"Schr{\\\"o}dinger, Erwin and\nDirac, Paul",
       {person("Schrödinger", "Erwin"), person("Dirac", "Paul")}},
      {"Anderson, A. AND Brandt, B.", {person("Anderson", "A."), person("Brandt", "B.")}},
      {"Proakis, J. G. AnD Manolakis, D. G.",
       {person("Proakis", "J. G."), person("Manolakis", "D. G.")}},
      {"Brandt,\tB. AND\nSmith", {person("Brandt", "B."), person("Smith")}},
      {"{Proakis AND Manolakis} and Alexander Anderson",
       {person("{Proakis AND Manolakis}"), person("Anderson", "Alexander")}},
      {"Standard, A. and Andy Candor", {person("Standard", "A."), person("Candor", "Andy")}},
      {"Sand, George and Andrews, Julie", {person("Sand", "George"), person("Andrews", "Julie")}},
      {"{A} and {B}}} and C and {D", {person("{A}"), person("{B}}} and C and {D")}},
      {" and Smith, J. and ", {person("Smith", "J.")}},
      {"", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(parse_name_list(c.text), c.names);
  }
}

// BibLaTeX's extended name format, read only in BibLaTeX; a piece of list
// options names nobody.
TEST(ParseNameList, ReadsExtendedNamesInBiblatex) {
  struct Case {
    const char* text;
    std::vector<PersonName> names;
  };
  // Here a name whose comma parts are all key=value is read by key. Keys ignore case, values are
  // trimmed and lose surrounding quotes, and prefix joins the family ("van den Heuvel"). A piece
  // holding only options such as useprefix yields no name, and id is ignored. If even one part
  // lacks "=", or the whole text is braced, the name is read the ordinary way.
  const Case cases[] = {
      {"family=Hua, given=Linfu", {person("Hua", "Linfu")}},
      {"Roorda, Dirk and family=Heuvel, given=Charles, prefix=van den, useprefix=false",
       {person("Roorda", "Dirk"), person("van den Heuvel", "Charles")}},
      {"useprefix=false and useprefix=true, given=Richard, prefix=von, family=Rabble",
       {person("von Rabble", "Richard")}},
      {"id=testid, Given = Alfred , FAMILY=Adler", {person("Adler", "Alfred")}},
      {"family={Smith, Jones}, given=\"Anna\", suffix=Jr.",
       {person("{Smith, Jones}", "Anna", "Jr.")}},
      {"family=M{\\\"u}ller, given=J{\\\"o}rg", {person("Müller", "Jörg")}},
      // Not every part is key=value: an ordinary name.
      {"Smith, A=B", {person("Smith", "A=B")}},
      {"{family=Not, given=Extended}", {person("{family=Not, given=Extended}")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(parse_name_list(c.text, Dialect::BibLaTeX), c.names);
  }
  // Without the BibLaTeX dialect, the same text is an ordinary family, given name with the keys
  // left in.
  EXPECT_EQ(parse_name_list("family=Hua, given=Linfu"),
            std::vector<PersonName>{person("family=Hua", "given=Linfu")});
}

TEST(ParsePartialDate, SplitsAtDashes) {
  struct Case {
    const char* text;
    PartialDate date;
  };
  // Parts are split at each dash and kept as text without padding, so "5" stays "5". Anything
  // after the third part is dropped, and two dashes in a row give an empty month rather than
  // nullopt.
  const Case cases[] = {
      {"2024-05", {"2024", "05", std::nullopt}},
      {"2024", {"2024", std::nullopt, std::nullopt}},
      {"2024-5-7-extra", {"2024", "5", "7"}},
      {"2024--07", {"2024", "", "07"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(parse_partial_date(c.text), c.date);
  }
}

// A .bib entry becomes the model field by field: TeX is converted only in the
// four title-like fields, names and dates are parsed, raw texts are kept.
TEST(AddBibtexField, ConvertsParsesAndKeepsRawTexts) {
  GenericEntry entry;
  // The type is set first because field keys depend on it: for an Article, container-title becomes
  // JournalTitle.
  entry.entry_type = EntryType::Article;
  add_bibtex_field(entry, "Title", "Schr{\\\"o}dinger's {\\'e}quation");
  add_bibtex_field(entry, "journal", "Ann. Phys. {\\\"U}ber");
  add_bibtex_field(entry, "container-title", "J. {\\\"U}ber");
  add_bibtex_field(entry, "note", "{\\\"o}");
  add_bibtex_field(entry, "author", "M{\\\"u}ller, Hans and Doe, Jane");
  add_bibtex_field(entry, "editor", "Ed, Itor");
  add_bibtex_field(entry, "AUTHOR", "Curie, Marie");
  add_bibtex_field(entry, "date", "2024-05");
  add_bibtex_field(entry, "Number", "3");

  // Trace: title and journal lose their TeX, but container-title, though it also maps to
  // JournalTitle, keeps its raw text, as does note. Each name field is stored raw here in order.
  // Number becomes unknown("number").
  const std::vector<std::pair<FieldKey, std::string>> fields = {
      {FieldKind::Title, "Schrödinger's équation"},
      {FieldKind::JournalTitle, "Ann. Phys. Über"},
      {FieldKind::JournalTitle, "J. {\\\"U}ber"},
      {FieldKind::Note, "{\\\"o}"},
      {FieldKind::Authors, "M{\\\"u}ller, Hans and Doe, Jane"},
      {FieldKind::Editors, "Ed, Itor"},
      {FieldKind::Authors, "Curie, Marie"},
      {FieldKind::DatePublished, "2024-05"},
      {FieldKey::unknown("number"), "3"},
  };
  EXPECT_EQ(entry.fields, fields);
  // A repeated author field replaces the parsed list rather than extending it, so Müller and Doe
  // are gone.
  EXPECT_EQ(entry.authors, std::vector<PersonName>{person("Curie", "Marie")});
  EXPECT_EQ(entry.editors, std::vector<PersonName>{person("Ed", "Itor")});
  ASSERT_TRUE(entry.date.has_value());
  // The date field fills entry.date, and with no Year field, year() derives "2024" from it.
  EXPECT_EQ(*entry.date, (PartialDate{"2024", "05", std::nullopt}));
  EXPECT_EQ(entry.year(), "2024");
}

TEST(AddBibtexField, ConvertsEachAuthorName) {
  GenericEntry entry;
  entry.entry_type = EntryType::Book;
  // Natural-order and comma forms mix in one list, and accents, including the braced AA command,
  // are converted inside each parsed name.
  add_bibtex_field(entry, "author", "Erwin Schr{\\\"o}dinger and {\\AA}str{\\\"o}m, K. J.");
  EXPECT_EQ(entry.authors,
            (std::vector<PersonName>{person("Schrödinger", "Erwin"), person("Åström", "K. J.")}));
}

}  // namespace
}  // namespace citeforge
