// Reading .bib files: the source text, its dialect, the per-file directive
// block, the skip marker, the brace structure of values and the conversion of
// a raw entry into the entry model.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "config.hpp"
#include "error.hpp"
#include "generic_entry.hpp"
#include "io/bib_parser.hpp"

namespace citeforge {

enum class Dialect : std::uint8_t { BibTeX, BibLaTeX };

// The whole file as UTF-8 text; errors carry the system's description, or
// "stream did not contain valid UTF-8".
[[nodiscard]] Result<std::string> read_bib_file(const std::filesystem::path& path);

// BibLaTeX when the file name without extension ends in "-biblatex".
[[nodiscard]] Dialect dialect_of_path(const std::filesystem::path& path);
// For pasted text: BibLaTeX when it mentions a BibLaTeX-only field or type.
[[nodiscard]] Dialect dialect_of_text(std::string_view text);

// The TOML text of the directive block ("// citeforge:" lines at the top).
[[nodiscard]] std::string read_directive_block(std::string_view text);
// Whether some line begins with "// citeforge:".
[[nodiscard]] bool has_directive(std::string_view text);
// The configuration for this file: base layers plus its directive block.
[[nodiscard]] Result<CFConfig> file_config(const ConfigLayers& base, std::string_view text);

// Whether the entry carries citeforge-skip with a value other than "false".
[[nodiscard]] bool is_skipped(const RawEntry& entry);

// The entry model of a raw entry (abbreviations kept as their names).
[[nodiscard]] GenericEntry generic_from_raw(const RawEntry& entry);

// Brace structure of a value: text runs and braced groups with byte offsets.
struct BraceNode {
  enum class Kind { Text, Group };
  Kind kind;
  std::size_t start;  // text: first byte; group: offset of "{"
  std::size_t end;    // text: one past the last byte; group: one past "}"
  std::vector<BraceNode> children;  // groups only
};
[[nodiscard]] Result<std::vector<BraceNode>> brace_structure(std::string_view text);

}  // namespace citeforge
