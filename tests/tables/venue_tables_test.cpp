#include "tables/venue_tables.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tables/venue_key.hpp"
#include "test_support.hpp"

namespace citeforge::check {

// Readable failure messages for journal pairs.
void PrintTo(const JournalName& name, std::ostream* out) {
  *out << '"' << name.full << "\" / \"" << name.abbreviation << '"';
}

namespace {

// The rows of a CSV file of data/ (RFC 4180 quoting), without the header row.
std::vector<std::vector<std::string>> data_csv(std::string_view file) {
  const std::string text =
      read_text(std::filesystem::path(CITEFORGE_SOURCE_DIR) / "data" / std::string(file));
  std::vector<std::vector<std::string>> rows(1);
  std::string field;
  bool quoted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      if (c != '"') {
        field += c;
      } else if (i + 1 < text.size() && text[i + 1] == '"') {
        field += '"';
        ++i;
      } else {
        quoted = false;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      rows.back().push_back(std::move(field));
      field.clear();
    } else if (c == '\n') {
      rows.back().push_back(std::move(field));
      field.clear();
      rows.emplace_back();
    } else {
      field += c;
    }
  }
  if (rows.back().empty()) rows.pop_back();
  rows.erase(rows.begin());
  return rows;
}

struct JournalCase {
  const char* text;
  JournalName expected;
};

// Full names, abbreviations and other spellings all lead to the journal's pair.
TEST(LookupJournal, FindsReferencePairsAndAliases) {
  const JournalCase cases[] = {
      {"2D Materials", {"2D Materials", "2D Mater."}},
      {"2D Mater.", {"2D Materials", "2D Mater."}},
      {"3D Printing in Medicine", {"3D Printing in Medicine", "3D Print. Med."}},
      {"3D Print. Med.", {"3D Printing in Medicine", "3D Print. Med."}},
      {"Österreichische Wasser- und Abfallwirtschaft",
       {"Österreichische Wasser- und Abfallwirtschaft", "Österr. Wasser- Abfallwirtsch."}},
      {"Osterr. Wasser- Abfallwirtsch.",
       {"Österreichische Wasser- und Abfallwirtschaft", "Österr. Wasser- Abfallwirtsch."}},
      {"European Journal of Combinatorics", {"European Journal of Combinatorics", "Eur. J. Comb."}},
      {"Eur. J. Comb.", {"European Journal of Combinatorics", "Eur. J. Comb."}},
      {"European J. Combin.", {"European Journal of Combinatorics", "Eur. J. Comb."}},
      {"Reports on Progress in Physics", {"Reports on Progress in Physics", "Rep. Prog. Phys."}},
      {"Rep. Prog. Phys.", {"Reports on Progress in Physics", "Rep. Prog. Phys."}},
      {"Physical Review B", {"Physical Review B", "Phys. Rev. B"}},
      {"Phys. Rev. B", {"Physical Review B", "Phys. Rev. B"}},
      {"Physical Review B: Condensed Matter and Materials Physics",
       {"Physical Review B", "Phys. Rev. B"}},
      {"PHYSICAL REVIEW B", {"Physical Review B", "Phys. Rev. B"}},
      {"Phys Rev B", {"Physical Review B", "Phys. Rev. B"}},
      {"  Physical   Review\u00A0B ", {"Physical Review B", "Phys. Rev. B"}},
  };
  for (const JournalCase& c : cases) {
    SCOPED_TRACE(c.text);
    const std::optional<JournalName> found = lookup_journal(c.text);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(*found, c.expected);
    EXPECT_EQ(lookup_journal_key(venue_key(c.text)), found);
  }
}

// Unknown journals and texts without a key find nothing.
TEST(LookupJournal, UnknownTextsFindNothing) {
  for (std::string_view text : {"Journal of Imaginary Results", "", "   ", "The", "of and the",
                                "Physical Review Z", "Journal of Physics Z"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(lookup_journal(text), std::nullopt);
  }
  EXPECT_EQ(lookup_journal_key(""), std::nullopt);
}

// Rows whose full name was only a fragment of a source line are gone, so
// `journal = {J}` is no longer "fixed" to J.UCS.
TEST(LookupJournal, FragmentsAreNoJournals) {
  const std::pair<std::string_view, std::string_view> fragments[] = {
      {"J", "J.UCS"},
      {"M", "M. B. Porter Lectures"},
      {"St", "St. Petersburg Math. J."},
      {"Bull", "Bulletin of the Georgian Academy of Sciences"},
  };
  for (const auto& [text, abbreviation] : fragments) {
    SCOPED_TRACE(text);
    const std::optional<JournalName> found = lookup_journal(text);
    EXPECT_TRUE(!found || (found->full != text && found->abbreviation != abbreviation));
  }
}

// A generic word is no journal's name: the conjunction that leads "ET Journal"
// ("ET J.") keeps it apart from "Journal" and "J".
TEST(LookupJournal, GenericWordsAreNoJournals) {
  for (const std::string_view text : {"Journal", "J"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(lookup_journal(text).has_value());
  }
}

// The compiled table is journals.csv, row for row; every full name finds its own
// journal and every abbreviation of two key letters or more a journal it belongs to. A table generated
// from other data, or a hash that disagrees with the generator, fails here.
TEST(LookupJournal, CompiledTableMatchesItsData) {
  const auto rows = data_csv("journals.csv");
  ASSERT_EQ(journal_count(), rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const JournalName pair = journal_at(i);
    ASSERT_EQ(pair.full, rows[i].at(0));
    ASSERT_EQ(pair.abbreviation, rows[i].at(1));
    ASSERT_EQ(lookup_journal(pair.full), pair);
    const std::string key = venue_key(pair.abbreviation);
    // An abbreviation whose words but one are stop words ("J. For.") leaves a
    // one-letter key, which names no journal.
    if (key.size() < 2) continue;
    const std::optional<JournalName> by_abbreviation = lookup_journal(pair.abbreviation);
    ASSERT_TRUE(by_abbreviation.has_value()) << pair.abbreviation;
    EXPECT_TRUE(venue_key(by_abbreviation->full) == key ||
                venue_key(by_abbreviation->abbreviation) == key)
        << pair.abbreviation;
  }
}

// Every other spelling leads to its journal, unless its key already belongs to
// a name or abbreviation in the table, which takes precedence.
TEST(LookupJournal, AliasesLeadToTheirJournals) {
  std::set<std::string> table_keys;
  for (std::size_t i = 0; i < journal_count(); ++i) {
    table_keys.insert(venue_key(journal_at(i).full));
    table_keys.insert(venue_key(journal_at(i).abbreviation));
  }
  for (const auto& row : data_csv("journal_aliases.csv")) {
    const std::string& variant = row.at(0);
    SCOPED_TRACE(variant);
    const std::optional<JournalName> found = lookup_journal(variant);
    ASSERT_TRUE(found.has_value());
    if (!table_keys.contains(venue_key(variant))) {
      EXPECT_EQ(found->full, row.at(1));
    }
  }
}

// The 24 canonical publishers and their 62 keys.
TEST(LookupPublisher, EveryKeyLeadsToItsCanonicalName) {
  const std::pair<std::string_view, std::string_view> expected[] = {
      {"addisonwesley", "Addison-Wesley"},
      {"addisonwesleylongman", "Addison-Wesley"},
      {"addisonwesleyprofessional", "Addison-Wesley"},
      {"americanmathematicalsociety", "American Mathematical Society"},
      {"ams", "American Mathematical Society"},
      {"americanphysicalsociety", "American Physical Society"},
      {"aps", "American Physical Society"},
      {"acm", "Association for Computing Machinery"},
      {"associationcomputingmachinery", "Association for Computing Machinery"},
      {"associationcomputingmachineryacm", "Association for Computing Machinery"},
      {"birkhauser", "Birkhäuser"},
      {"birkhauserbasel", "Birkhäuser"},
      {"birkhauserboston", "Birkhäuser"},
      {"cambridgeuniversitypress", "Cambridge University Press"},
      {"gruyter", "de Gruyter"},
      {"waltergruyter", "de Gruyter"},
      {"waltergruytergmbh", "de Gruyter"},
      {"elsevier", "Elsevier"},
      {"elsevierbv", "Elsevier"},
      {"elsevierscience", "Elsevier"},
      {"northholland", "Elsevier"},
      {"ems", "European Mathematical Society"},
      {"emspublishinghouse", "European Mathematical Society"},
      {"europeanmathematicalsociety", "European Mathematical Society"},
      {"europeanmathematicalsocietypublishinghouse", "European Mathematical Society"},
      {"ieee", "IEEE"},
      {"instituteelectricalelectronicsengineers", "IEEE"},
      {"institutephysicspublishing", "IOP Publishing"},
      {"ioppublishing", "IOP Publishing"},
      {"jstor", "JSTOR"},
      {"johnwileysons", "John Wiley & Sons"},
      {"johnwileysonsltd", "John Wiley & Sons"},
      {"wiley", "John Wiley & Sons"},
      {"wileyblackwell", "John Wiley & Sons"},
      {"wileyinterscience", "John Wiley & Sons"},
      {"mdpi", "MDPI"},
      {"multidisciplinarydigitalpublishinginstitute", "MDPI"},
      {"mcgrawhill", "McGraw-Hill"},
      {"mcgrawhilleducation", "McGraw-Hill"},
      {"mitpress", "MIT Press"},
      {"clarendonpress", "Oxford University Press"},
      {"oup", "Oxford University Press"},
      {"oxforduniversitypress", "Oxford University Press"},
      {"pearson", "Pearson"},
      {"pearsoneducation", "Pearson"},
      {"prenticehall", "Pearson"},
      {"princetonuniversitypress", "Princeton University Press"},
      {"siam", "Society for Industrial and Applied Mathematics"},
      {"societyindustrialappliedmathematics", "Society for Industrial and Applied Mathematics"},
      {"societyindustrialappliedmathematicssiam", "Society for Industrial and Applied Mathematics"},
      {"springer", "Springer"},
      {"springerberlinheidelberg", "Springer"},
      {"springerinternationalpublishing", "Springer"},
      {"springernature", "Springer"},
      {"springersciencebusinessmedia", "Springer"},
      {"springerverlag", "Springer"},
      {"taylorfrancis", "Taylor & Francis"},
      {"usenix", "USENIX"},
      {"usenixassociation", "USENIX"},
      {"worldscientific", "World Scientific"},
      {"worldscientificpubcopteltd", "World Scientific"},
      {"worldscientificpublishing", "World Scientific"},
  };
  ASSERT_EQ(publisher_keys().size(), std::size(expected));
  std::set<std::string_view> names;
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    const auto& [key, name] = expected[i];
    SCOPED_TRACE(key);
    EXPECT_EQ(publisher_keys()[i].key, key);
    EXPECT_EQ(publisher_keys()[i].name, name);
    EXPECT_EQ(venue_key(key), key);  // a key that venue_key cannot produce would never match
    EXPECT_EQ(lookup_publisher(key), name);
    names.insert(name);
  }
  EXPECT_EQ(names.size(), 24u);
  // A canonical name is its own canonical form, so it is never reported.
  for (std::string_view name : names) {
    SCOPED_TRACE(name);
    EXPECT_EQ(lookup_publisher(name), name);
  }
}

// Publishers as they are written in bibliographies.
TEST(LookupPublisher, FindsWrittenSpellings) {
  const std::pair<std::string_view, std::optional<std::string_view>> cases[] = {
      {"Springer-Verlag", "Springer"},
      {"Springer International Publishing", "Springer"},
      {"North-Holland", "Elsevier"},
      {"John Wiley & Sons, Ltd.", "John Wiley & Sons"},
      {"Wiley-Blackwell", "John Wiley & Sons"},
      {"Society for Industrial and Applied Mathematics (SIAM)",
       "Society for Industrial and Applied Mathematics"},
      {"Walter de Gruyter GmbH", "de Gruyter"},
      {"Birkhäuser Basel", "Birkhäuser"},
      {"Birkh{\\\"a}user", "Birkhäuser"},  // a TeX accent reduces to its base letter
      {"Institute of Electrical and Electronics Engineers", "IEEE"},
      {"Prentice Hall", "Pearson"},
      {"Acme Press", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [text, expected] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(lookup_publisher(text), expected);
  }
}

struct PlaceCase {
  const char* text;
  LocationLookup::Kind kind;
  std::string_view value;
};

// Places are completed with their country or state; texts with a comma and
// Singapore need nothing; anything else is an unknown place.
TEST(LookupLocation, ClassifiesPlaces) {
  using Kind = LocationLookup::Kind;
  const PlaceCase cases[] = {
      {"Berlin", Kind::Known, "Berlin, Germany"},
      {"Lille", Kind::Known, "Lille, France"},
      {"Tel Aviv", Kind::Known, "Tel Aviv, Israel"},
      {"The Netherlands", Kind::Unknown, ""},
      {"Delft", Kind::Known, "Delft, The Netherlands"},
      {"Reading", Kind::Known, "Reading, UK"},
      {"Boston", Kind::Known, "Boston, MA"},
      {"Washington", Kind::Known, "Washington, DC"},
      {"Goddard Space Flight Center", Kind::Known, "Goddard Space Flight Center, MD"},
      {"München", Kind::Known, "Munich, Germany"},
      {"Munchen", Kind::Known, "Munich, Germany"},
      {"St. Petersburg", Kind::Known, "Saint Petersburg, Russia"},
      {"LA", Kind::Known, "Los Angeles, CA"},
      {"NY", Kind::Known, "New York, NY"},
      {"Zürich", Kind::Known, "Zurich, Switzerland"},
      {"Wroclaw", Kind::Known, "Wrocław, Poland"},
      {"CambMass", Kind::Known, "Cambridge, MA"},
      {"Berlin, Germany", Kind::NotApplicable, ""},
      {"Singapore", Kind::NotApplicable, ""},
      {",", Kind::NotApplicable, ""},
      {"Cambridge", Kind::Unknown, ""},
      {"berlin", Kind::Unknown, ""},
      {" Berlin", Kind::Unknown, ""},
      {"Singapore ", Kind::Unknown, ""},
      {"Springfield", Kind::Unknown, ""},
      {"", Kind::Unknown, ""},
  };
  for (const PlaceCase& c : cases) {
    SCOPED_TRACE(c.text);
    const LocationLookup found = lookup_location(c.text);
    EXPECT_EQ(found.kind, c.kind);
    EXPECT_EQ(found.value, c.value);
  }
}

// The 216 places are distinct, and each value needs no further completion, so a
// fixed location is not reported again.
TEST(LookupLocation, TableIsConsistent) {
  ASSERT_EQ(places().size(), 216u);
  std::set<std::string_view> names;
  for (const Place& place : places()) {
    SCOPED_TRACE(place.name);
    EXPECT_TRUE(names.insert(place.name).second);
    EXPECT_EQ(lookup_location(place.name).kind, LocationLookup::Kind::Known);
    EXPECT_EQ(lookup_location(place.name).value, place.value);
    EXPECT_EQ(lookup_location(place.value).kind, LocationLookup::Kind::NotApplicable);
  }
}

// Special TeX characters get one backslash, and only where they lack one.
TEST(EscapeTexSpecials, EscapesUnescapedCharacters) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"John Wiley & Sons", "John Wiley \\& Sons"},
      {"Taylor \\& Francis", "Taylor \\& Francis"},
      {"A \\\\& B", "A \\\\\\& B"},  // an escaped backslash does not escape the "&"
      {"A \\\\\\& B", "A \\\\\\& B"},
      {"50% of #1", "50\\% of \\#1"},
      {"&&", "\\&\\&"},
      {"Birkh{\\\"a}user", "Birkh{\\\"a}user"},
      {"", ""},
  };
  for (const auto& [text, expected] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(escape_tex_specials(text), expected);
  }
}

}  // namespace
}  // namespace citeforge::check
