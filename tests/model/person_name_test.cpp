/*
 * Tests the natural-order name reader and the generational-suffix recogniser. parse_natural_name
 * returns given, family and suffix, or nullopt for text that is not in natural order.
 * generational_suffix maps one word to its normalised form. NaturalCase rows use nullptr for
 * absent parts, which opt turns into nullopt so they compare with the optional members.
 */
#include "model/person_name.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace citeforge {
namespace {

struct NaturalCase {
  const char* text;
  const char* given;  // nullptr: absent
  const char* family;
  const char* suffix;  // nullptr: absent
};

std::optional<std::string> opt(const char* text) {
  if (text == nullptr) return std::nullopt;
  return std::string(text);
}

// Natural order: given names and initials, particles joining the family name,
// and a trailing generational suffix.
TEST(ParseNaturalName, ReadsGivenParticlesFamilyAndSuffix) {
  // Initials are spaced and dotted ("J.R.R." becomes "J. R. R.", "J-P" becomes "J.-P."), and
  // tildes act as spaces. Particles, lower-case and some capitalised, join the family name.
  // Suffixes are normalised ("jr" becomes "Jr.", "4th" becomes "IV"), but II is not one, so "Smith
  // II" is the family name.
  const NaturalCase cases[] = {
      {"Marie Curie", "Marie", "Curie", nullptr},
      {"John Ronald Reuel Tolkien", "John Ronald Reuel", "Tolkien", nullptr},
      {"J. R. R. Tolkien", "J. R. R.", "Tolkien", nullptr},
      {"J.R.R. Tolkien", "J. R. R.", "Tolkien", nullptr},
      {"J Smith", "J.", "Smith", nullptr},
      {"J. Robert Oppenheimer", "J. Robert", "Oppenheimer", nullptr},
      {"J.-P. Sartre", "J.-P.", "Sartre", nullptr},
      {"J-P Sartre", "J.-P.", "Sartre", nullptr},
      {"Jean-Paul Sartre", "Jean-Paul", "Sartre", nullptr},
      {"Mary Smith-Jones", "Mary", "Smith-Jones", nullptr},
      {"Ch. Smith", "Ch.", "Smith", nullptr},
      {"D.~E.~Knuth", "D. E.", "Knuth", nullptr},
      {"Émile Borel", "Émile", "Borel", nullptr},
      {"Ludwig van Beethoven", "Ludwig", "van Beethoven", nullptr},
      {"Jan van der Berg", "Jan", "van der Berg", nullptr},
      {"Charles de la Vallée Poussin", "Charles", "de la Vallée Poussin", nullptr},
      {"Leonardo da Vinci", "Leonardo", "da Vinci", nullptr},
      {"Ursula K. Le Guin", "Ursula K.", "Le Guin", nullptr},
      {"Vincent Van Gogh", "Vincent", "Van Gogh", nullptr},
      {"Van Morrison", "Van", "Morrison", nullptr},
      {"de Gaulle", nullptr, "de Gaulle", nullptr},
      {"Plato", nullptr, "Plato", nullptr},
      {"John   Smith", "John", "Smith", nullptr},
      {"{Jean Paul} Sartre", "{Jean Paul}", "Sartre", nullptr},
      {"Jean {de la} Fontaine", "Jean {de la}", "Fontaine", nullptr},
      {"Martin Luther King Jr.", "Martin Luther", "King", "Jr."},
      {"John Smith jr", "John", "Smith", "Jr."},
      {"Smith Sr", nullptr, "Smith", "Sr."},
      {"John Smith III", "John", "Smith", "III"},
      {"John Smith 4th", "John", "Smith", "IV"},
      {"John Smith II", "John", "Smith II", nullptr},
      {"Jean DUPONT", "Jean", "DUPONT", nullptr},
  };
  for (const NaturalCase& c : cases) {
    SCOPED_TRACE(c.text);
    const auto name = parse_natural_name(c.text);
    ASSERT_TRUE(name.has_value());
    EXPECT_EQ(name->given, opt(c.given));
    EXPECT_EQ(name->family, c.family);
    EXPECT_EQ(name->suffix, opt(c.suffix));
  }
}

// Texts that are not a natural-order name are left to the caller: the
// Family-Initials form, abbreviated or initial family names, words without
// letters, unbalanced braces.
TEST(ParseNaturalName, RejectsWhatItCannotRead) {
  // Each of these, including empty and all-space text, must give nullopt.
  const char* texts[] = {
      "Smith JA",
      "LoPresti PJ",
      "Hambrick GW Jr",
      "Smith J III",
      "Smith V",
      "Smith J.",
      "Smith J.A.",
      "John A",
      "et al.",
      "John & Mary Smith",
      "John 1999",
      "John {Smith",
      "John Smith}",
      "",
      "   ",
      "van Dijk JA",
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    EXPECT_EQ(parse_natural_name(text), std::nullopt);
  }
}

TEST(GenerationalSuffix, RecognisesWrittenForms) {
  struct Case {
    const char* word;
    std::optional<std::string_view> suffix;
  };
  // Jr matches in any case only with a dot ("JR." does, "JR" does not). Roman numerals must be
  // upper case, ordinals become numerals, and II is not recognised.
  const Case cases[] = {
      {"Jr", "Jr."},        {"jr.", "Jr."},       {"JR.", "Jr."},        {"Sr.", "Sr."},
      {"III", "III"},       {"3rd", "III"},       {"IV", "IV"},          {"V", "V"},
      {"JR", std::nullopt}, {"II", std::nullopt}, {"iii", std::nullopt}, {"Junior", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    EXPECT_EQ(generational_suffix(c.word), c.suffix);
  }
}

}  // namespace
}  // namespace citeforge
