// Helpers shared by the libFuzzer targets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "base/utils.hpp"
#include "config/config.hpp"
#include "io/bib_parser.hpp"
#include "io/bibtex.hpp"
#include "model/generic_entry.hpp"

namespace citeforge::fuzz {

// Stops the run with a message naming the broken invariant.
inline void require(bool condition, std::string_view what) {
  if (!condition) {
    std::fprintf(stderr, "invariant broken: %.*s\n", static_cast<int>(what.size()), what.data());
    std::abort();
  }
}

// What the readers hand on ends up in a .bib file (convert, sync, doi-to):
// the entry written as BibTeX must read back as exactly one entry.
inline void require_writes_readable_bib(const GenericEntry& entry) {
  const std::string written = write_bibtex(entry, FormatConfig{});
  auto raw = parse_raw(written);
  if (!raw) {
    std::fprintf(stderr, "written entry:\n%s\n", written.c_str());
    require(false, "entry written as BibTeX does not parse: " + raw.error().message);
  }
  require(raw->entries.size() == 1, "entry written as BibTeX is not one entry");
}

// A .bib text behind one byte that picks the settings a target varies.
struct OptionedBib {
  std::uint8_t options = 0;
  std::string_view text;
  RawBibliography raw;
};
// The input read that way; nothing when it is empty, not UTF-8, or does not
// parse (there is nothing to check on such a text).
inline std::optional<OptionedBib> read_optioned_bib(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return std::nullopt;
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  if (!is_valid_utf8(text)) return std::nullopt;
  auto raw = parse_raw(text);
  if (!raw) return std::nullopt;
  return OptionedBib{data[0], text, std::move(*raw)};
}

}  // namespace citeforge::fuzz
