// Texts that describe the command line — the manual page and the bash, zsh
// and fish completion scripts — generated from the very definition the
// parser uses, so that they list exactly the commands, aliases, options and
// values the program accepts. The build writes them with a small generator
// program; they are installed beside the executable.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace citeforge {

enum class CliDoc : std::uint8_t { Man, Bash, Zsh, Fish };

// The file each text is installed as, in the enumeration's order:
// "citeforge.1", "citeforge" (bash), "_citeforge" (zsh), "citeforge.fish".
inline constexpr std::array<std::string_view, 4> kCliDocFiles = {"citeforge.1", "citeforge",
                                                                 "_citeforge", "citeforge.fish"};

// "man", "bash", "zsh" or "fish".
[[nodiscard]] std::optional<CliDoc> cli_doc_from(std::string_view name);

// The text of `doc` for the program's command line.
[[nodiscard]] std::string cli_doc(CliDoc doc);

}  // namespace citeforge
