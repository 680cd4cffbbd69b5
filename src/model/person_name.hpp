// Reading one personal name written in natural order ("Given Middle Family"),
// as it appears in an author field without commas.
//
// The reader splits the text into words at white space and "~" outside braces;
// a braced group is part of its word and is never read as a particle, an
// initial or a suffix. From the end it takes an optional generational suffix,
// then the family name, then the particles in front of it; the words before
// are the given names.
//
// It rejects (returns nothing for) what it cannot read as such a name, so the
// caller can fall back to its own reading:
// - empty text, or braces that do not balance;
// - a family name that looks abbreviated: it ends in ".", is an initial
//   ("J", "J.A.", "J.-P."), or is one to three upper-case letters after a
//   capitalised word ("Smith JA", "Hambrick GW Jr", the Family-Initials form
//   that bibliographic services send);
// - a word without any letter ("John & Mary Smith", "John 1999").
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace citeforge {

struct NaturalName {
  // Given and middle names as written and initials as "J." ("J.A." as "J. A.",
  // "J-P" as "J.-P."), in input order joined by single spaces; absent when the
  // name is a family name alone ("Plato", "de Gaulle").
  std::optional<std::string> given;
  // The family name with its particles ("van der Berg", "Le Guin"), words as
  // written joined by single spaces. Never empty.
  std::string family;
  // "Sr.", "Jr.", "III", "IV" or "V".
  std::optional<std::string> suffix;
  friend bool operator==(const NaturalName&, const NaturalName&) = default;
};

// The name in `text` (trimmed, without commas outside braces), or nothing when
// it cannot be read in natural order (see above).
//
// Particles: van, von, de, der, den, del, della, di, da, du, des, dos, das, le,
// la, ten, ter count in any case except as the first word; lo, te, do, zu,
// zum, zur, af, av, al, el, bin, ibn only in lower case. A lower-case particle
// starts the family name wherever it stands ("Charles de la Vallée Poussin");
// capitalised ones only directly before the family name ("Vincent Van Gogh").
//
// Suffixes: "Jr"/"Sr" with or without a dot give "Jr."/"Sr."; "III", "IV", "V"
// and "3rd", "4th", "5th" give the numeral, but only after at least two words
// (in "Smith V" the V is an initial). "II" is not a suffix: after at least two
// words it stays with the family name ("John Smith II" has family "Smith II").
[[nodiscard]] std::optional<NaturalName> parse_natural_name(std::string_view text);

// The generational suffix a single word spells ("Jr", "jr.", "SR.", "III",
// "4th", ...), in its written form "Sr.", "Jr.", "III", "IV" or "V"; nothing
// for any other word. All-capital "JR" and "SR" without a dot are initials.
[[nodiscard]] std::optional<std::string_view> generational_suffix(std::string_view word);

}  // namespace citeforge
