// The settings dialogue `sync` shows for a file without a directive block:
// seven settings, a sample entry written as they say, and the choice to
// write them into the file or go on without.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "base/error.hpp"
#include "config/config.hpp"
#include "model/generic_entry.hpp"
#include "sync/terminal.hpp"

namespace citeforge::sync {

// The dialogue's state: the settings being chosen and the current row (0-6:
// keyword case, align values, field order, journal abbreviation, given-name
// style, location style, page-range separator).
struct WizardState {
  CFConfig config;
  std::size_t row = 0;
  Dialect dialect = Dialect::BibTeX;
  std::string file_name;
};

struct WizardWrite {
  std::string toml;  // the whole configuration
};
struct WizardSkip {};
using WizardChoice = std::variant<WizardWrite, WizardSkip>;

// Toggles row `row` of `config` (the next value of that setting).
void toggle_wizard_row(CFConfig& config, std::size_t row);
// The sample entry as the settings write it, or the reason it cannot be.
[[nodiscard]] Result<std::string> wizard_preview(const CFConfig& config, Dialect dialect);
// Moves, toggles, or ends the dialogue for one key; Ctrl+C is `Interrupted`.
[[nodiscard]] std::optional<Result<WizardChoice>> wizard_key(WizardState& state,
                                                             const KeyEvent& key);
// The heading, the " Settings " and " Example entry " blocks and the footer.
[[nodiscard]] ScreenLines layout_wizard(const WizardState& state, Size size);
// "// citeforge:" and each line of `toml` after "// ", every line ending in
// a line feed.
[[nodiscard]] std::string directive_block(std::string_view toml);
// The name shown for `path`: its last component, or the whole path when that
// is not UTF-8.
[[nodiscard]] std::string wizard_file_name(const std::filesystem::path& path);

// Runs the dialogue on `terminal` with settings starting from `base`.
[[nodiscard]] Result<WizardChoice> run_wizard(const std::filesystem::path& path,
                                              const CFConfig& base, Terminal& terminal);

}  // namespace citeforge::sync
