// The formatter and the `format` command: rewrites a .bib text into the
// canonical layout from the raw parse and source spans, copying everything it
// does not need to change byte for byte.
#pragma once

#include <filesystem>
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

}  // namespace citeforge
