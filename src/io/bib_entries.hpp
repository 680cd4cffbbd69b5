// The entries of a parsed .bib file as another format needs them: each one
// complete in itself, with nothing left that only a .bib reader could resolve.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "io/bib_parser.hpp"
#include "io/bib_reader.hpp"
#include "model/generic_entry.hpp"

namespace citeforge {

// Reads the entries of `raw` (parsed from `text`; both must outlive the
// reader) into the entry model, one at a time and in file order:
// - Abbreviations are expanded by the @string definitions written before the
//   entry (names compared ignoring ASCII case). A month field that is just
//   one of the month names jan ... dec, not redefined, keeps that name, which
//   every .bib reader knows; elsewhere those names expand to "January" ...
//   "December". An abbreviation defined nowhere keeps its name as text, with
//   the warning "Warning: abbreviation `{name}` is not defined; its name is
//   kept as text" (once per name).
// - An entry whose crossref names another entry of the file (key compared
//   ignoring ASCII case) takes over the fields it lacks from that entry; for
//   an inproceedings or incollection the other entry's title becomes the
//   booktitle and is not taken as the title. An entry whose xdata names
//   @xdata entries takes over the fields it lacks from each of them, and its
//   xdata field is dropped; @xdata entries are no entries of their own.
// - journaltitle is read as journal, subtitle as the subtitle, the number of
//   an article (without an issue field) as its issue, and a date range
//   ("1984/1986") gives its start as the entry's date, its text staying in
//   the date field.
class BibEntryReader {
 public:
  // Types and names are read in `dialect` (see `generic_from_raw`).
  BibEntryReader(std::string_view text, const RawBibliography& raw,
                 Dialect dialect = Dialect::BibTeX);

  // The entry `index` of `raw.entries`, or nothing for an @xdata entry.
  // Indexes must be passed in increasing order.
  [[nodiscard]] std::optional<GenericEntry> read(std::size_t index);

 private:
  struct FieldSource;

  void define_up_to(std::uint32_t offset);
  std::string expand(std::string_view field_name, std::span<const ValuePiece> pieces);
  const RawEntry* find_entry(std::string_view key);

  // Keys compared ignoring ASCII case, without a lower-cased copy of each.
  struct KeyHash {
    std::size_t operator()(std::string_view key) const;
  };
  struct KeyEqual {
    bool operator()(std::string_view a, std::string_view b) const;
  };

  std::string_view text_;
  const RawBibliography& raw_;
  BibReadState state_;
  std::unordered_map<std::string, std::string> macros_;  // by lower-cased name
  std::string lower_;                                    // reused for look-ups
  std::unordered_set<std::string> warned_;
  // Built on the first link; views into the source.
  std::unordered_map<std::string_view, const RawEntry*, KeyHash, KeyEqual> by_key_;
  bool indexed_ = false;
  std::size_t next_string_ = 0;
};

}  // namespace citeforge
