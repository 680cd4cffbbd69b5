// The formats a single entry can be printed in by `doi-to`.
#pragma once

#include <cstdint>

namespace citeforge {

// Written on the command line as "biblatex", "bibtex", "csl-json", "ris".
enum class OutputFormat : std::uint8_t { Biblatex, Bibtex, CslJson, Ris };

}  // namespace citeforge
