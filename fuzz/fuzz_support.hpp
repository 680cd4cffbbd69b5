// Helpers shared by the libFuzzer targets.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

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

}  // namespace citeforge::fuzz
