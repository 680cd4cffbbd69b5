// Reading .bib files: the source text, its dialect, the per-file directive
// block, the skip marker, the brace structure of values and the conversion of
// a raw entry into the entry model.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <istream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/error.hpp"
#include "config/config.hpp"
#include "io/bib_parser.hpp"
#include "model/generic_entry.hpp"

namespace citeforge {

// The whole file as UTF-8 text; errors carry the system's description (for
// example "No such file or directory"), or "stream did not contain valid
// UTF-8". Files larger than 4 GiB, which the parser cannot address, are refused.
[[nodiscard]] Result<std::string> read_bib_file(const std::filesystem::path& path);

// The whole stream (standard input) as UTF-8 text, with the errors of
// `read_bib_file`.
[[nodiscard]] Result<std::string> read_bib_text(std::istream& in);

// BibLaTeX when the file name without extension ends in "-biblatex".
[[nodiscard]] Dialect dialect_of_path(const std::filesystem::path& path);
// For pasted text: BibLaTeX when it mentions a BibLaTeX-only field or type.
[[nodiscard]] Dialect dialect_of_text(std::string_view text);

// The TOML text of the directive block: the first line beginning with
// "// citeforge:" opens it and contributes the rest of the line, trimmed; each
// following "// citeforge:" line does the same, and each following "// " line
// contributes the rest after those three characters as it stands; the first
// other line ends it. Non-empty contributions end in "\n". Lines end at "\n";
// a "\r" before it is not part of the line.
[[nodiscard]] std::string read_directive_block(std::string_view text);
// Whether some line begins with "// citeforge:".
[[nodiscard]] bool has_directive(std::string_view text);
// The configuration for this file: base layers plus its directive block.
[[nodiscard]] Result<CFConfig> file_config(const ConfigLayers& base, std::string_view text);

// Whether the entry has a field named citeforge-skip (ASCII case ignored)
// whose value text (see `value_text`), trimmed, is anything but "false" in
// any ASCII case. An empty value therefore skips.
[[nodiscard]] bool is_skipped(const RawEntry& entry);

// What reading the entries of one file into the entry model needs to
// remember: the file's dialect, and the unknown type names already reported,
// so that a bibliography of 200 entries of one unknown type warns once.
struct BibReadState {
  Dialect dialect = Dialect::BibTeX;
  std::vector<std::string> reported_types;
};

// The entry model of a raw entry (abbreviations kept as their names), read as
// BibTeX; an unknown type name is reported every time.
[[nodiscard]] GenericEntry generic_from_raw(const RawEntry& entry);
// The same, read in `state.dialect`: its type names (BibLaTeX's own included
// in a BibLaTeX file) and its name forms. The type name is kept in `type_name`
// where the model's type does not say it; a name that neither dialect knows
// is kept and, like a name unknown to this dialect, reported with "Don't know
// BibTeX type \"{name}\"\n" the first time it occurs in this state.
[[nodiscard]] GenericEntry generic_from_raw(const RawEntry& entry, BibReadState& state);
// Sets the type of `generic` from the entry's type name `kind` as
// `generic_from_raw` does, reporting through `state`.
void read_entry_type(GenericEntry& generic, std::string_view kind, BibReadState& state);

// Brace structure of a value: text runs and braced groups with byte offsets.
struct BraceNode {
  enum class Kind { Text, Group };
  Kind kind;
  std::size_t start;                // text: first byte; group: offset of "{"
  std::size_t end;                  // text: one past the last byte; group: one past "}"
  std::vector<BraceNode> children;  // groups only

  BraceNode(Kind k, std::size_t s, std::size_t e, std::vector<BraceNode> c = {})
      : kind(k), start(s), end(e), children(std::move(c)) {}
  BraceNode(const BraceNode&) = default;
  BraceNode(BraceNode&&) noexcept = default;
  BraceNode& operator=(const BraceNode&) = default;
  BraceNode& operator=(BraceNode&&) noexcept = default;
  // Tears nested groups down without recursion, so that a value of many
  // thousands of nested braces cannot exhaust the stack.
  ~BraceNode();
};
// Text runs (between braces) and groups, outermost first. Fails with
// "Unexpected closing brace at byte {offset}" for a "}" outside any group and
// "Input ended before closing all braces" for a group left open. Offsets are
// byte offsets into `text`; nesting depth is not limited.
[[nodiscard]] Result<std::vector<BraceNode>> brace_structure(std::string_view text);

}  // namespace citeforge
