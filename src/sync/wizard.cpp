/*
 * Runs the settings dialogue as a loop of pure steps over one WizardState that holds the settings,
 * the current row, the dialect and the shown file name. wizard_key applies one key to that state:
 * it moves the cursor, steps a row's setting through toggle_wizard_row, or ends the dialogue with
 * a write or skip choice. layout_wizard rebuilds the whole screen from the state on every pass. It
 * fills a Settings block from wizard_value and an Example entry block from wizard_preview, which
 * normalises and writes a fixed sample entry with the current settings. run_wizard alternates
 * drawing and reading keys until wizard_key returns a result.
 */
#include "sync/wizard.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "base/utils.hpp"
#include "io/bib_reader.hpp"
#include "io/biblatex.hpp"
#include "io/bibtex.hpp"
#include "sync/normalize.hpp"
#include "sync/record.hpp"

namespace citeforge::sync {
namespace {

// One count serves the wrap-around of the cursor, the label array and the height of the settings
// block. Labels are indexed by row in the same order that wizard_value and toggle_wizard_row
// switch on.
constexpr std::size_t kWizardRows = 7;
constexpr std::string_view kWizardLabels[kWizardRows] = {
    "keyword case",     "align values",   "field order",         "journal abbreviation",
    "given-name style", "location style", "page-range separator"};

// A two-valued flip: any style other than Abbreviated becomes Abbreviated.
NameStyle other_style(NameStyle style) {
  return style == NameStyle::Abbreviated ? NameStyle::Full : NameStyle::Abbreviated;
}

// The value of a row as the dialogue names it.
std::string wizard_value(const CFConfig& config, std::size_t row) {
  const auto style = [](NameStyle value) {
    return value == NameStyle::Abbreviated ? "abbreviated" : "full";
  };
  // Rows 0 to 5 each name one setting. Row 6, and any larger index, falls to the default and shows
  // the page-range separator as a quoted TOML string.
  switch (row) {
    case 0:
      return config.format.keyword_case == LetterCase::Upper ? "upper" : "lower";
    case 1:
      return config.format.align_values ? "on" : "off";
    // Names all three field orders, in the cycle that toggle_wizard_row steps through.
    case 2:
      return config.format.field_order == FieldOrder::Alphabetical ? "alphabetical"
             : config.format.field_order == FieldOrder::Standard   ? "standard"
                                                                   : "unchanged";
    case 3:
      return style(config.lint.journal_abbreviation);
    case 4:
      return style(config.lint.given_name_style);
    case 5:
      return config.lint.location_style == LocationStyle::WithState ? "with-state"
                                                                    : "without-state";
    default:
      return toml_string(config.lint.page_range_separator);
  }
}

// The example entry of the dialogue, as a fetched record would arrive.
GenericEntry wizard_sample_entry() {
  MetadataRecord record;
  record.authors.push_back({.family = "Schrödinger", .given = "Erwin", .suffix = std::nullopt});
  record.title = "An Example Entry";
  record.journal_title = "Journal of Applied Physics";
  record.volume = "12";
  record.issue = "3";
  record.pages = "123-145";
  record.doi = "10.1234/example.2024";
  record.place = "Boston";
  record.date = PartialDate{.year = "2024", .month = "5", .day = std::nullopt};
  record.entry_type = EntryType::Article;
  GenericEntry entry = record_to_generic_entry(record);
  // The key is set after conversion, so the preview always shows example2024 whatever key the
  // conversion assigned.
  entry.key = "example2024";
  return entry;
}

// A bordered block of `lines` `width` columns wide (at least 2).
void put_block(ScreenLines& screen, std::size_t& row, std::string_view title,
               const std::vector<StyledLine>& lines, std::size_t rows, int width) {
  // rows counts both borders, so rows - 2 content lines are drawn: extra lines are dropped and
  // missing ones stay blank. Width 40 and rows 9 give inner 38 and 7 content lines. It writes rows
  // entries from screen[row] on and leaves row just past the bottom border.
  const int inner = width - 2;
  std::string top = "┌";
  // Widths are in display columns, not bytes, so a multi-byte title or box-drawing rule counts as
  // one column each.
  const std::string_view shown = fit_width(title, inner);
  top += shown;
  for (int i = text_width(shown); i < inner; ++i) top += "─";
  top += "┐";
  screen[row++] = {{std::move(top), {}}};
  for (std::size_t i = 0; i + 2 < rows; ++i) {
    StyledLine line{{"│", {}}};
    StyledLine content = i < lines.size() ? clip_line(lines[i], inner) : StyledLine{};
    // pad is taken after clipping, so every content row is exactly inner columns wide and the
    // right border lines up.
    const int pad = inner - line_width(content);
    for (StyledSpan& span : content) line.push_back(std::move(span));
    if (pad > 0) line.push_back({std::string(static_cast<std::size_t>(pad), ' '), {}});
    line.push_back({"│", {}});
    screen[row++] = std::move(line);
  }
  std::string bottom = "└";
  for (int i = 0; i < inner; ++i) bottom += "─";
  bottom += "┘";
  screen[row++] = {{std::move(bottom), {}}};
}

}  // namespace

// Each call moves the row's setting to its next value. Two-valued settings flip. Field order
// cycles Alphabetical, Standard, Unchanged, then back to Alphabetical. Row 6 and any larger index
// toggle the page-range separator.
void toggle_wizard_row(CFConfig& config, std::size_t row) {
  switch (row) {
    case 0:
      config.format.keyword_case =
          config.format.keyword_case == LetterCase::Upper ? LetterCase::Lower : LetterCase::Upper;
      break;
    case 1:
      config.format.align_values = !config.format.align_values;
      break;
    case 2:
      config.format.field_order =
          config.format.field_order == FieldOrder::Alphabetical ? FieldOrder::Standard
          : config.format.field_order == FieldOrder::Standard   ? FieldOrder::Unchanged
                                                                : FieldOrder::Alphabetical;
      break;
    case 3:
      config.lint.journal_abbreviation = other_style(config.lint.journal_abbreviation);
      break;
    case 4:
      config.lint.given_name_style = other_style(config.lint.given_name_style);
      break;
    case 5:
      config.lint.location_style = config.lint.location_style == LocationStyle::WithState
                                       ? LocationStyle::WithoutState
                                       : LocationStyle::WithState;
      break;
    default:
      // Any separator other than "-", including one taken over from a base config, becomes "-";
      // only "-" becomes "--".
      config.lint.page_range_separator = config.lint.page_range_separator == "-" ? "--" : "-";
      break;
  }
}

// A fresh sample is built on each call, so toggles never pile up on the same entry. Normalisation
// applies the lint settings before the format settings reach the writer. A writer error comes back
// for the caller to show.
Result<std::string> wizard_preview(const CFConfig& config, Dialect dialect) {
  GenericEntry entry = wizard_sample_entry();
  const bool biblatex = dialect == Dialect::BibLaTeX;
  normalize_entry(entry, config.lint, biblatex);
  return biblatex ? write_biblatex(entry, config.format) : write_bibtex(entry, config.format);
}

// Returns nothing while the dialogue goes on, and a Result once it ends. Escape and s/S skip, w/W
// write the whole state.config as TOML, and Ctrl+C gives the interrupted error. Any other key
// changes nothing.
std::optional<Result<WizardChoice>> wizard_key(WizardState& state, const KeyEvent& key) {
  switch (key.kind) {
    case KeyEvent::Kind::Up:
      // Adding kWizardRows - 1 instead of subtracting 1 keeps the unsigned row from going below
      // zero: row 0 gives (0 + 6) % 7 = 6, the last row.
      state.row = (state.row + kWizardRows - 1) % kWizardRows;
      break;
    case KeyEvent::Kind::Down:
      state.row = (state.row + 1) % kWizardRows;
      break;
    case KeyEvent::Kind::Enter:
      toggle_wizard_row(state.config, state.row);
      break;
    case KeyEvent::Kind::Escape:
      return Result<WizardChoice>(WizardSkip{});
    case KeyEvent::Kind::CtrlC:
      return Result<WizardChoice>(std::unexpected(interrupted_error()));
    case KeyEvent::Kind::Char:
      switch (key.ch) {
        // k, j and space call again with the matching key kind, so they share the Up, Down and
        // Enter paths.
        case U'k':
          return wizard_key(state, {.kind = KeyEvent::Kind::Up});
        case U'j':
          return wizard_key(state, {.kind = KeyEvent::Kind::Down});
        case U' ':
          return wizard_key(state, {.kind = KeyEvent::Kind::Enter});
        case U'w':
        case U'W':
          return Result<WizardChoice>(WizardWrite{config_to_toml(state.config)});
        case U's':
        case U'S':
          return Result<WizardChoice>(WizardSkip{});
        default:
          break;
      }
      break;
    default:
      break;
  }
  return std::nullopt;
}

// The layout needs at least 40 columns and 14 rows: 1 heading row, the 9-row settings block (7
// rows plus borders), 3 rows for the smallest example block (one line) and 1 footer row. A smaller
// terminal gets only a red message on the first row, or nothing when the height is 0 or less.
ScreenLines layout_wizard(const WizardState& state, Size size) {
  // A negative height is clamped to 0, which gives an empty screen.
  ScreenLines screen(static_cast<std::size_t>(std::max(size.height, 0)));
  constexpr int kSettingsRows = static_cast<int>(kWizardRows) + 2;
  if (size.width < 40 || size.height < 1 + kSettingsRows + 3 + 1) {
    if (!screen.empty()) {
      screen[0] = clip_line({{fmt::format("terminal too small ({}x{})", size.width, size.height),
                              {.color = Color::Red}}},
                            size.width);
    }
    return screen;
  }
  std::size_t row = 0;
  screen[row++] = clip_line(
      {{fmt::format("No citeforge config found in {} — let's set one up", state.file_name),
        {.bold = true}}},
      size.width);

  std::vector<StyledLine> settings;
  for (std::size_t i = 0; i < kWizardRows; ++i) {
    const bool current = i == state.row;
    // The "> " marker and the cyan bold text follow state.row. Labels are left-aligned in 22
    // columns so the values line up.
    settings.push_back({{current ? "> " : "  ", {.color = Color::Cyan, .bold = true}},
                        {fmt::format("{:<22} {}", kWizardLabels[i], wizard_value(state.config, i)),
                         {.color = current ? Color::Cyan : Color::Default, .bold = current}}});
  }
  put_block(screen, row, " Settings ", settings, kSettingsRows, size.width);

  std::vector<StyledLine> preview;
  if (Result<std::string> text = wizard_preview(state.config, state.dialect)) {
    // Splits the preview at line feeds. A final line feed adds no empty line, while empty lines
    // inside the text are kept.
    for (std::size_t start = 0; start < text->size();) {
      std::size_t end = text->find('\n', start);
      if (end == std::string::npos) end = text->size();
      preview.push_back({{text->substr(start, end - start), {}}});
      start = end + 1;
    }
  } else {
    preview.push_back({{fmt::format("(failed to render preview: {})", text.error().message),
                        {.color = Color::Red}}});
  }
  // The example block takes every row except the footer. At height 24, row is 10 after the heading
  // and settings, so example_rows is 13 and up to 11 preview lines show; longer previews are cut.
  const std::size_t example_rows = static_cast<std::size_t>(size.height) - row - 1;
  put_block(screen, row, " Example entry ", preview, example_rows, size.width);
  // put_block left row at height - 1, the last row, which holds the footer.
  screen[row] =
      clip_line({{"↑/↓ move   enter/space toggle   w write   s skip", {.dim = true}}}, size.width);
  return screen;
}

// Empty toml yields only the header line. A final line feed adds no extra line, and an empty line
// inside the text becomes "// " with a trailing space.
std::string directive_block(std::string_view toml) {
  std::string block = "// citeforge:\n";
  std::size_t start = 0;
  while (start < toml.size()) {
    std::size_t end = toml.find('\n', start);
    if (end == std::string_view::npos) end = toml.size();
    block += "// ";
    block += toml.substr(start, end - start);
    block += '\n';
    start = end + 1;
  }
  return block;
}

std::string wizard_file_name(const std::filesystem::path& path) {
  const std::string name = path.filename().string();
  // Only the last component is checked for UTF-8; the fallback is the whole path as a string.
  return is_valid_utf8(name) ? name : path.string();
}

Result<WizardChoice> run_wizard(const std::filesystem::path& path, const CFConfig& base,
                                Terminal& terminal) {
  // base is copied into the state, so toggles stay local until they are returned in a WizardWrite.
  // The dialect from the path chooses the preview writer.
  WizardState state{.config = base,
                    .row = 0,
                    .dialect = dialect_of_path(path),
                    .file_name = wizard_file_name(path)};
  for (;;) {
    // Each pass reads the terminal size again, so a resize is laid out anew. A draw failure ends
    // the dialogue with that error.
    if (Result<void> drawn = terminal.draw(layout_wizard(state, terminal.size())); !drawn) {
      return std::unexpected(std::move(drawn.error()));
    }
    const std::optional<KeyEvent> key = terminal.read_key(-1);
    // When no key arrives, the loop simply draws again.
    if (!key) continue;
    if (std::optional<Result<WizardChoice>> end = wizard_key(state, *key)) return std::move(*end);
  }
}

}  // namespace citeforge::sync
