/*
 * Table-driven tests of venue_key and is_venue_stop_word. Each KeyCase pairs a trace label with an
 * input and its expected key, and one loop checks them all. The stop-word test checks each listed
 * word directly and also through venue_key, then checks near misses that must not count as stop
 * words.
 */
#include "tables/venue_key.hpp"

#include <gtest/gtest.h>

#include <string_view>

namespace citeforge::check {
namespace {

// Test row. name is used only as the trace label. text is a string_view, so inputs with raw bytes
// such as "\xFF" pass through unchanged.
struct KeyCase {
  const char* name;
  std::string_view text;
  const char* key;
};

// Venue keys ignore case, punctuation, accents, white space and stop words, so
// the spellings of one venue meet.
TEST(VenueKey, ReducesNamesToComparableKeys) {
  // Some rows mark the rules' edges. "ET Journal" keeps "et" because it leads, even after leading
  // punctuation ("& Et J." gives "etj"). "Journal-of" stays one word, so its "of" survives. "für"
  // is dropped only once it has become "fur".
  const KeyCase cases[] = {
      {"full name", "Journal of the American Chemical Society", "journalamericanchemicalsociety"},
      {"abbreviation", "J. Am. Chem. Soc.", "jamchemsoc"},
      {"accented word", "Österreichische", "osterreichische"},
      {"digits kept", "2D Materials", "2dmaterials"},
      {"upper case", "PHYSICAL REVIEW B", "physicalreviewb"},
      {"empty", "", ""},
      {"only stop words", "of the and", ""},
      {"leading conjunction kept", "ET Journal", "etjournal"},
      {"leading conjunction after punctuation", "& Et J.", "etj"},
      {"only punctuation", "& : --", ""},
      {"runs of blanks", "  Annals   of  Physics ", "annalsphysics"},
      {"tab and line feed split words", "Annals\tof\nPhysics", "annalsphysics"},
      {"no-break space splits words", "Annals\u00A0of\u00A0Physics", "annalsphysics"},
      {"em space and ideographic space", "Annals\u2003of\u3000Physics", "annalsphysics"},
      {"next line (U+0085) splits words", "Annals\u0085of Physics", "annalsphysics"},
      {"hyphen does not split", "Journal-of the Society", "journalofsociety"},
      {"reduced word is a stop word", "Zeitschrift für Physik", "zeitschriftphysik"},
      {"stop word only after reduction", "Annals (of) Physics", "annalsphysics"},
      {"upper-case stop word", "Annals OF Physics", "annalsphysics"},
      {"ampersand dropped", "Taylor & Francis", "taylorfrancis"},
      {"full lower-casing of dotted I", "İstanbul", "istanbul"},
      {"Kelvin sign lower-cases to k", "\u212Aelvin", "kelvin"},
      {"letters without decomposition dropped", "Straße Æsop", "straesop"},
      {"non-Latin script dropped", "Физика Letters", "letters"},
      {"invalid UTF-8 dropped", "Nature\xFF", "nature"},
      {"accent and ASCII words mixed", "Revue d'Écologie et Société", "revuedecologiesociete"},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each result must equal the expected key exactly, including the empty key for texts with
    // nothing left.
    EXPECT_EQ(venue_key(c.text), c.key);
  }
}

// Exactly the 38 stop words are dropped; short words outside the list stay.
TEST(VenueKey, StopWords) {
  constexpr std::string_view kStopWords[] = {
      "an",   "and",   "at",    "aus", "by",  "da",   "de",  "degli", "dei", "del",
      "dell", "della", "delle", "dem", "der", "des",  "di",  "die",   "du",  "en",
      "et",   "for",   "from",  "fur", "in",  "la",   "le",  "les",   "of",  "on",
      "or",   "the",   "to",    "und", "von", "with", "zum", "zur"};
  // Ties the list length to the count named above at compile time.
  static_assert(std::size(kStopWords) == 38);
  for (std::string_view word : kStopWords) {
    SCOPED_TRACE(word);
    EXPECT_TRUE(is_venue_stop_word(word));
    // A non-stop word goes first because a leading stop word is kept, as in "ET Journal". For
    // example, "x of" must reduce to "x".
    EXPECT_EQ(venue_key("x " + std::string(word)), "x");
  }
  // Near misses: one-letter words, a foreign article that is not listed, a listed word with an
  // extra letter, and the empty word.
  for (std::string_view word : {"a", "y", "il", "el", "das", "journal", "ands", ""}) {
    SCOPED_TRACE(word);
    EXPECT_FALSE(is_venue_stop_word(word));
  }
}

}  // namespace
}  // namespace citeforge::check
