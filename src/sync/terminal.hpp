// The full-screen terminal of the review and the settings dialogue: styled
// lines laid out as plain data (so layouts are testable without a terminal),
// key events, and an ncursesw screen that owns the terminal while it lives
// and gives it back on every way out.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.hpp"

namespace citeforge::sync {

enum class Color : std::uint8_t { Default, Red, Green, Yellow, Blue, Cyan };

struct Style {
  Color color = Color::Default;
  bool bold = false;
  bool dim = false;
  friend bool operator==(const Style&, const Style&) = default;
};

struct StyledSpan {
  std::string text;  // UTF-8, no line feeds
  Style style;
  friend bool operator==(const StyledSpan&, const StyledSpan&) = default;
};

using StyledLine = std::vector<StyledSpan>;

// One screenful: exactly one line per terminal row, none wider than the
// terminal (in display columns).
using ScreenLines = std::vector<StyledLine>;

// Columns a character takes on a terminal: 2 for East Asian wide and full
// width characters, 0 for combining marks and other zero-width characters,
// 1 otherwise.
[[nodiscard]] int char_width(char32_t cp);
// Columns of UTF-8 text.
[[nodiscard]] int text_width(std::string_view text);
// The longest prefix of `text` that fits in `columns`, whole characters only
// (zero-width characters stay with the character before them).
[[nodiscard]] std::string_view fit_width(std::string_view text, int columns);
// The characters of `line`, spans concatenated.
[[nodiscard]] std::string line_text(const StyledLine& line);
// Columns of `line`.
[[nodiscard]] int line_width(const StyledLine& line);
// `line` cut to `columns` display columns.
[[nodiscard]] StyledLine clip_line(const StyledLine& line, int columns);

struct Size {
  int width = 0;
  int height = 0;
};

struct KeyEvent {
  enum class Kind : std::uint8_t {
    Char,
    Up,
    Down,
    Left,
    Right,
    Enter,
    Escape,
    CtrlC,
    Resize,
    Other
  };
  Kind kind = Kind::Other;
  char32_t ch = 0;  // Char only
};

// What the dialogues need of a terminal; the curses screen below is the real
// one, tests script their own.
class Terminal {
 public:
  virtual ~Terminal() = default;
  [[nodiscard]] virtual Size size() = 0;
  [[nodiscard]] virtual Result<void> draw(const ScreenLines& lines) = 0;
  // The next key, waiting at most `timeout_ms` (negative: until one comes).
  [[nodiscard]] virtual std::optional<KeyEvent> read_key(int timeout_ms) = 0;
};

// The terminal of the process (/dev/tty) in raw mode on the alternate screen,
// cursor hidden, until destroyed; a fatal signal on the way restores it too.
// Fails when there is no terminal or its type is unset or unknown.
class CursesTerminal final : public Terminal {
 public:
  [[nodiscard]] static Result<std::unique_ptr<CursesTerminal>> open();
  ~CursesTerminal() override;
  CursesTerminal(const CursesTerminal&) = delete;
  CursesTerminal& operator=(const CursesTerminal&) = delete;

  [[nodiscard]] Size size() override;
  [[nodiscard]] Result<void> draw(const ScreenLines& lines) override;
  [[nodiscard]] std::optional<KeyEvent> read_key(int timeout_ms) override;

 private:
  CursesTerminal() = default;
};

}  // namespace citeforge::sync
