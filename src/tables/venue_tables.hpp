// The built-in venue tables: journals with their abbreviations, canonical
// publisher names and places of publication. The journal and publisher rules,
// the place rule and the entry normaliser all look venues up here.
//
// Journals and publishers are found by `venue_key` (venue_key.hpp), so case,
// punctuation, accents and stop words do not matter; places are found by their
// exact text. A lookup's time does not depend on the size of the table. The
// journal table is constant data compiled into the program; the small publisher
// and place indexes are built once, on first use, and are read-only afterwards
// (safe to share between threads). All returned views point to static storage.
//
// Names are plain Unicode and may hold a bare "&" ("John Wiley & Sons", "Taylor
// & Francis", "Computational Statistics & Data Analysis"). A caller writing one
// into a TeX field of a .bib file passes it through `escape_tex_specials`, so
// that the value it suggests is not reported in turn as an unescaped special
// character.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace citeforge {

// A journal's full name and its abbreviation ("Physical Review B", "Phys. Rev.
// B"); a name that its style leaves unabbreviated has both the same ("Nature").
struct JournalName {
  std::string_view full;
  std::string_view abbreviation;
  friend bool operator==(const JournalName&, const JournalName&) = default;
};

// The journal whose full name, abbreviation or other known spelling (a former
// name, a subtitled form, another abbreviation) has the venue key of `text`;
// nothing for an unknown journal or a key of less than two characters (one
// letter names no journal). Where spellings of two
// journals share a key, the journal whose own full name gives that key wins,
// then the one whose abbreviation does; so a full name always finds its own
// journal.
[[nodiscard]] std::optional<JournalName> lookup_journal(std::string_view text);
// As `lookup_journal`, for a caller that already holds the venue key.
[[nodiscard]] std::optional<JournalName> lookup_journal_key(std::string_view key);

// The journals in byte order of their full names; `index` < `journal_count()`.
[[nodiscard]] std::size_t journal_count();
[[nodiscard]] JournalName journal_at(std::size_t index);

// One venue key of a publisher and the canonical name it leads to.
struct PublisherKey {
  std::string_view key;   // "springerverlag"
  std::string_view name;  // "Springer"
};

// The 62 keys of the 24 canonical publisher names, grouped by name.
[[nodiscard]] std::span<const PublisherKey> publisher_keys();

// The canonical name of the publisher whose venue key `text` has
// ("Springer-Verlag" -> "Springer", "North-Holland" -> "Elsevier"), or nothing.
[[nodiscard]] std::optional<std::string_view> lookup_publisher(std::string_view text);

// A place of publication as written and the text that should replace it: the
// place completed with its country or United States state ("Berlin" ->
// "Berlin, Germany", "Boston" -> "Boston, MA"), or another spelling or short
// form with its completed standard name ("München" -> "Munich, Germany").
struct Place {
  std::string_view name;
  std::string_view value;
};

// The 216 places.
[[nodiscard]] std::span<const Place> places();

struct LocationLookup {
  enum class Kind {
    NotApplicable,  // the text holds a "," or is exactly "Singapore": nothing to add
    Unknown,        // a place the table does not know
    Known,          // `value` is the table's replacement for the text
  };
  Kind kind;
  std::string_view value;  // empty unless kind is Known
};

// Classifies a location text. The key is the text exactly as given
// (case-sensitive, not trimmed); a bare "Cambridge" is deliberately unknown.
[[nodiscard]] LocationLookup lookup_location(std::string_view text);

// `text` with a backslash put before every "&", "%" and "#" that is not already
// escaped (preceded by an odd number of consecutive backslashes). "Taylor &
// Francis" -> "Taylor \& Francis"; "Taylor \& Francis" is returned unchanged.
[[nodiscard]] std::string escape_tex_specials(std::string_view text);

}  // namespace citeforge
