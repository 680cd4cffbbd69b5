#include "sync/wizard.hpp"

#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "sync/scripted_terminal.hpp"

namespace citeforge::sync {
namespace {

using testing::screen_text;
using testing::ScriptedTerminal;

// Each row toggles its own setting: two-valued ones back and forth, the
// field order through its three values, the separator "-" <-> anything else.
TEST(Wizard, RowsToggleTheirSettings) {
  CFConfig config;
  toggle_wizard_row(config, 6);
  EXPECT_EQ(config.lint.page_range_separator, "-");
  toggle_wizard_row(config, 6);
  EXPECT_EQ(config.lint.page_range_separator, "--");
  config.lint.page_range_separator = "–";
  toggle_wizard_row(config, 6);
  EXPECT_EQ(config.lint.page_range_separator, "-");

  EXPECT_EQ(config.format.field_order, FieldOrder::Standard);
  toggle_wizard_row(config, 2);
  EXPECT_EQ(config.format.field_order, FieldOrder::Unchanged);
  toggle_wizard_row(config, 2);
  EXPECT_EQ(config.format.field_order, FieldOrder::Alphabetical);
  toggle_wizard_row(config, 2);
  EXPECT_EQ(config.format.field_order, FieldOrder::Standard);

  const CFConfig defaults;
  for (std::size_t row : {0u, 1u, 3u, 4u, 5u}) {
    SCOPED_TRACE(row);
    CFConfig toggled;
    toggle_wizard_row(toggled, row);
    EXPECT_NE(config_to_toml(toggled), config_to_toml(defaults));
    toggle_wizard_row(toggled, row);
    EXPECT_EQ(config_to_toml(toggled), config_to_toml(defaults));
  }
}

// Arrows and j/k wrap around the seven rows; Enter and Space toggle; w
// writes the whole configuration, s, S and Esc skip, Ctrl+C interrupts,
// other keys do nothing.
TEST(Wizard, KeysMoveToggleAndEnd) {
  const auto ch = [](char32_t c) { return KeyEvent{.kind = KeyEvent::Kind::Char, .ch = c}; };
  WizardState state;
  EXPECT_FALSE(wizard_key(state, {.kind = KeyEvent::Kind::Up}));
  EXPECT_EQ(state.row, 6u);
  EXPECT_FALSE(wizard_key(state, {.kind = KeyEvent::Kind::Down}));
  EXPECT_EQ(state.row, 0u);
  EXPECT_FALSE(wizard_key(state, ch(U'k')));
  EXPECT_FALSE(wizard_key(state, ch(U' ')));
  EXPECT_EQ(state.config.lint.page_range_separator, "-");
  EXPECT_FALSE(wizard_key(state, {.kind = KeyEvent::Kind::Enter}));
  EXPECT_EQ(state.config.lint.page_range_separator, "--");
  EXPECT_FALSE(wizard_key(state, ch(U'j')));
  EXPECT_EQ(state.row, 0u);
  EXPECT_FALSE(wizard_key(state, ch(U'x')));
  EXPECT_FALSE(wizard_key(state, {.kind = KeyEvent::Kind::Resize}));

  state.config.format.keyword_case = LetterCase::Upper;
  for (const char32_t c : {U'w', U'W'}) {
    const auto end = wizard_key(state, ch(c));
    ASSERT_TRUE(end && end->has_value());
    const WizardWrite* write = std::get_if<WizardWrite>(&**end);
    ASSERT_NE(write, nullptr);
    EXPECT_EQ(write->toml, config_to_toml(state.config));
  }
  for (const KeyEvent& key : {ch(U's'), ch(U'S'), KeyEvent{.kind = KeyEvent::Kind::Escape}}) {
    const auto end = wizard_key(state, key);
    ASSERT_TRUE(end && end->has_value());
    EXPECT_TRUE(std::holds_alternative<WizardSkip>(**end));
  }
  const auto interrupted = wizard_key(state, {.kind = KeyEvent::Kind::CtrlC});
  ASSERT_TRUE(interrupted && !interrupted->has_value());
  EXPECT_EQ(interrupted->error().kind, Error::Kind::Interrupted);
}

// The block: "// citeforge:", then "// " and each TOML line, an empty line
// keeping its trailing space.
TEST(Wizard, DirectiveBlockAndFileName) {
  EXPECT_EQ(directive_block("[lint]\na = 1\n\n[format]\n"),
            "// citeforge:\n// [lint]\n// a = 1\n// \n// [format]\n");
  EXPECT_EQ(wizard_file_name("/some/dir/refs.bib"), "refs.bib");
  EXPECT_EQ(wizard_file_name("/dir/\xff.bib"), "/dir/\xff.bib");
}

// The screen: heading, the rows (label in 22 columns, the current row
// marked), the preview written in the file's dialect with the chosen
// settings, the footer; a window too small for it gets one line.
TEST(Wizard, ScreenShowsSettingsAndPreview) {
  WizardState state;
  state.file_name = "refs.bib";
  state.row = 6;
  const std::string bibtex = screen_text(layout_wizard(state, {80, 30}));
  EXPECT_NE(bibtex.find("No citeforge config found in refs.bib — let's set one up"),
            std::string::npos);
  EXPECT_NE(bibtex.find("  keyword case           lower"), std::string::npos) << bibtex;
  EXPECT_NE(bibtex.find("> page-range separator   \"--\""), std::string::npos) << bibtex;
  EXPECT_NE(bibtex.find("location style         with-state"), std::string::npos);
  EXPECT_NE(bibtex.find("journal = {J. Appl. Phys.},"), std::string::npos) << bibtex;
  EXPECT_NE(bibtex.find("pages   = {123--145},"), std::string::npos) << bibtex;
  EXPECT_NE(bibtex.find("↑/↓ move   enter/space toggle   w write   s skip"), std::string::npos);

  state.dialect = Dialect::BibLaTeX;
  toggle_wizard_row(state.config, 0);
  toggle_wizard_row(state.config, 3);
  toggle_wizard_row(state.config, 6);
  const std::string biblatex = screen_text(layout_wizard(state, {80, 30}));
  EXPECT_NE(biblatex.find("@ARTICLE{example2024,"), std::string::npos) << biblatex;
  EXPECT_NE(biblatex.find("Journal of Applied Physics"), std::string::npos) << biblatex;
  EXPECT_NE(biblatex.find("{123-145}"), std::string::npos) << biblatex;
  EXPECT_NE(biblatex.find("DATE"), std::string::npos) << biblatex;

  const ScreenLines tiny = layout_wizard(state, {20, 5});
  ASSERT_EQ(tiny.size(), 5u);
  EXPECT_TRUE(line_text(tiny[0]).starts_with("terminal too small"));
  for (const StyledLine& line : layout_wizard(state, {45, 16})) EXPECT_LE(line_width(line), 45);
}

// The dialogue on a terminal: keys until w.
TEST(Wizard, RunsOnATerminal) {
  ScriptedTerminal terminal(
      {{"let's set one up", {.kind = KeyEvent::Kind::Down}},
       {"> align values", {.kind = KeyEvent::Kind::Enter}},
       {"align values           off", {.kind = KeyEvent::Kind::Char, .ch = U'w'}}});
  Result<WizardChoice> choice = run_wizard("refs.bib", CFConfig{}, terminal);
  ASSERT_TRUE(choice.has_value());
  ASSERT_TRUE(std::holds_alternative<WizardWrite>(*choice));
  EXPECT_NE(std::get<WizardWrite>(*choice).toml.find("align-values = false"), std::string::npos);
}

}  // namespace
}  // namespace citeforge::sync
