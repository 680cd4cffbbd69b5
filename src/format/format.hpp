// The formatter and the `format` command: rewrites a .bib text into the
// canonical layout from the raw parse and source spans, copying everything it
// does not need to change byte for byte.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "base/command_io.hpp"
#include "base/error.hpp"
#include "config/config.hpp"
#include "io/bib_parser.hpp"
#include "text/edit.hpp"

namespace citeforge {

// Writes the formatted text of `source` (parsed into `raw`) to `sink`.
// Returns false when the sink failed.
[[nodiscard]] bool format_text(std::string_view source, const RawBibliography& raw,
                               const FormatConfig& config, ByteSink& sink);

// `citeforge format [--check] FILE`: exit status 0, or 1 when --check finds
// that the file would change.
[[nodiscard]] Result<int> run_format_command(const std::filesystem::path& input, bool check,
                                             const ConfigLayers& base, CommandIo io);

// What `format` does with one input: rewrite it, only compare, or show the
// changes as a unified diff.
enum class FormatMode : std::uint8_t { Write, Check, Diff };

// How one run of `format` names its input and where its text comes from.
struct FormatTarget {
  std::string name;  // in a diff: the path as typed, or how standard input is called
  // Standard input's text, formatted in place of the file's; in Write mode
  // the formatted text is appended to the output instead of replacing a file.
  const std::string* text = nullptr;
  bool colour = false;  // a diff with colour, for a terminal
};

// Formats `input` (or `target.text`) in `mode`, appending what is to be
// printed (a diff, or standard input's formatted text) to `out`. Returns 1
// when Check or Diff finds that the text would change, else 0. Errors leave
// the file as it was and add nothing to `out`.
[[nodiscard]] Result<int> format_input(const std::filesystem::path& input, FormatMode mode,
                                       const FormatTarget& target, const ConfigLayers& base,
                                       std::string& out);

}  // namespace citeforge
