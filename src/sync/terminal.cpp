#include "sync/terminal.hpp"

#include <langinfo.h>
#include <unicode/uchar.h>

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// The wide-character interface, and functions instead of macros with
// common names (`timeout`, `erase`, `clear`, ...).
#define NCURSES_WIDECHAR 1
#define NCURSES_NOMACROS 1
#include <curses.h>

#include "base/utils.hpp"

namespace citeforge::sync {

int char_width(char32_t cp) {
  if (cp == 0) return 0;
  const auto c = static_cast<UChar32>(cp);
  const auto type = static_cast<UCharCategory>(u_charType(c));
  if (type == U_NON_SPACING_MARK || type == U_ENCLOSING_MARK || type == U_FORMAT_CHAR ||
      (cp >= 0x1160 && cp <= 0x11FF)) {  // Hangul medial vowels and finals join the syllable
    return 0;
  }
  const int ea = u_getIntPropertyValue(c, UCHAR_EAST_ASIAN_WIDTH);
  return ea == U_EA_WIDE || ea == U_EA_FULLWIDTH ? 2 : 1;
}

int text_width(std::string_view text) {
  int width = 0;
  for (std::size_t pos = 0; pos < text.size();) {
    const DecodedChar c = decode_utf8(text, pos);
    width += char_width(c.cp);
    pos += c.length;
  }
  return width;
}

std::string_view fit_width(std::string_view text, int columns) {
  int width = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const DecodedChar c = decode_utf8(text, pos);
    const int w = char_width(c.cp);
    if (width + w > columns) break;
    width += w;
    pos += c.length;
  }
  return text.substr(0, pos);
}

std::string line_text(const StyledLine& line) {
  std::string text;
  for (const StyledSpan& span : line) text += span.text;
  return text;
}

int line_width(const StyledLine& line) {
  int width = 0;
  for (const StyledSpan& span : line) width += text_width(span.text);
  return width;
}

StyledLine clip_line(const StyledLine& line, int columns) {
  StyledLine out;
  int left = columns;
  for (const StyledSpan& span : line) {
    if (left <= 0) break;
    const std::string_view fitted = fit_width(span.text, left);
    if (!fitted.empty()) out.push_back({std::string(fitted), span.style});
    left -= text_width(fitted);
    if (fitted.size() < span.text.size()) break;
  }
  return out;
}

namespace {

// The one screen of the process: curses keeps global state, and the signal
// handler must find it.
SCREEN* g_curses_screen = nullptr;
FILE* g_curses_tty = nullptr;
constexpr int kRestoredSignals[] = {SIGTERM, SIGHUP, SIGQUIT, SIGINT, SIGABRT, SIGSEGV};
struct sigaction g_previous_actions[std::size(kRestoredSignals)];

// Gives the terminal back before the signal takes its ordinary course, so
// that a killed review does not leave the shell in raw mode on the
// alternate screen.
void restore_terminal_on_signal(int signal) {
  if (g_curses_screen != nullptr) {
    curs_set(1);
    endwin();
    g_curses_screen = nullptr;
  }
  for (std::size_t i = 0; i < std::size(kRestoredSignals); ++i) {
    if (kRestoredSignals[i] == signal) sigaction(signal, &g_previous_actions[i], nullptr);
  }
  raise(signal);
}

short color_pair(Color color) {
  return static_cast<short>(color);  // pairs 1..5 are set up in `open`
}

// Curses draws wide characters from wchar_t text.
std::wstring wide_text(std::string_view text) {
  std::wstring out;
  out.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    const DecodedChar c = decode_utf8(text, pos);
    // Control characters would move the cursor or be drawn as two cells; a
    // tab (common in .bib files) takes the one cell the layout gave it.
    if (c.cp == U'\t') {
      out.push_back(L' ');
    } else {
      out.push_back(c.cp < 0x20 || c.cp == 0x7f ? L'?' : static_cast<wchar_t>(c.cp));
    }
    pos += c.length;
  }
  return out;
}

}  // namespace

Result<std::unique_ptr<CursesTerminal>> CursesTerminal::open() {
  if (g_curses_screen != nullptr) return fail("the terminal is already in use");
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == '\0') return fail("TERM is not set: cannot draw the screen");
  // Wide characters need a UTF-8 character type; the rest of the locale
  // stays as it is.
  std::setlocale(LC_CTYPE, "");
  if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");
  FILE* tty = std::fopen("/dev/tty", "r+");
  if (tty == nullptr)
    return std::unexpected(with_context(system_error(errno), "cannot open the terminal"));
  set_escdelay(25);  // Esc alone is a key of its own; wait briefly for a sequence
  // Installed before curses starts, which then keeps its own handlers (they
  // end the process with status 1) out: a signal ends the process as it
  // would have without the screen, once the terminal is given back.
  for (std::size_t i = 0; i < std::size(kRestoredSignals); ++i) {
    struct sigaction action {};
    action.sa_handler = restore_terminal_on_signal;
    sigemptyset(&action.sa_mask);
    sigaction(kRestoredSignals[i], &action, &g_previous_actions[i]);
  }
  SCREEN* screen = newterm(term, tty, tty);
  if (screen == nullptr) {
    for (std::size_t i = 0; i < std::size(kRestoredSignals); ++i) {
      sigaction(kRestoredSignals[i], &g_previous_actions[i], nullptr);
    }
    std::fclose(tty);
    return fail(std::string("unknown terminal type ") + term);
  }
  g_curses_screen = screen;
  g_curses_tty = tty;
  raw();  // Ctrl+C arrives as a key
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  curs_set(0);
  if (has_colors() == TRUE) {
    start_color();
    use_default_colors();
    init_pair(1, COLOR_RED, -1);
    init_pair(2, COLOR_GREEN, -1);
    init_pair(3, COLOR_YELLOW, -1);
    init_pair(4, COLOR_BLUE, -1);
    init_pair(5, COLOR_CYAN, -1);
  }
  return std::unique_ptr<CursesTerminal>(new CursesTerminal());
}

CursesTerminal::~CursesTerminal() {
  if (g_curses_screen == nullptr) return;  // a signal already restored it
  curs_set(1);
  endwin();
  delscreen(g_curses_screen);
  g_curses_screen = nullptr;
  for (std::size_t i = 0; i < std::size(kRestoredSignals); ++i) {
    sigaction(kRestoredSignals[i], &g_previous_actions[i], nullptr);
  }
  std::fclose(g_curses_tty);
  g_curses_tty = nullptr;
}

Size CursesTerminal::size() { return {COLS, LINES}; }

Result<void> CursesTerminal::draw(const ScreenLines& lines) {
  werase(stdscr);
  for (std::size_t row = 0; row < lines.size() && static_cast<int>(row) < LINES; ++row) {
    int col = 0;
    for (const StyledSpan& span : clip_line(lines[row], COLS)) {
      attr_t attrs = A_NORMAL;
      if (span.style.bold) attrs |= A_BOLD;
      if (span.style.dim) attrs |= A_DIM;
      const short pair = has_colors() == TRUE ? color_pair(span.style.color) : 0;
      wattr_set(stdscr, attrs, pair, nullptr);
      const std::wstring wide = wide_text(span.text);
      // The last cell of the screen cannot be written without scrolling,
      // which curses reports as an error; what fits is drawn all the same.
      (void)mvwaddnwstr(stdscr, static_cast<int>(row), col, wide.c_str(),
                        static_cast<int>(wide.size()));
      col += text_width(span.text);
    }
  }
  wattr_set(stdscr, A_NORMAL, 0, nullptr);
  if (wrefresh(stdscr) == ERR) return fail("failed drawing the screen");
  return {};
}

std::optional<KeyEvent> CursesTerminal::read_key(int timeout_ms) {
  wtimeout(stdscr, timeout_ms);
  wint_t ch = 0;
  const int got = wget_wch(stdscr, &ch);
  if (got == ERR) return std::nullopt;
  KeyEvent key;
  if (got == KEY_CODE_YES) {
    switch (ch) {
      case KEY_UP:
        key.kind = KeyEvent::Kind::Up;
        break;
      case KEY_DOWN:
        key.kind = KeyEvent::Kind::Down;
        break;
      case KEY_LEFT:
        key.kind = KeyEvent::Kind::Left;
        break;
      case KEY_RIGHT:
        key.kind = KeyEvent::Kind::Right;
        break;
      case KEY_ENTER:
        key.kind = KeyEvent::Kind::Enter;
        break;
      case KEY_RESIZE:
        key.kind = KeyEvent::Kind::Resize;
        break;
      default:
        key.kind = KeyEvent::Kind::Other;
        break;
    }
    return key;
  }
  switch (ch) {
    case 3:
      key.kind = KeyEvent::Kind::CtrlC;
      break;
    case 27:
      key.kind = KeyEvent::Kind::Escape;
      break;
    case '\r':
    case '\n':
      key.kind = KeyEvent::Kind::Enter;
      break;
    default:
      if (ch < 0x20 || ch == 0x7f) {
        key.kind = KeyEvent::Kind::Other;
      } else {
        key.kind = KeyEvent::Kind::Char;
        key.ch = static_cast<char32_t>(ch);
      }
  }
  return key;
}

}  // namespace citeforge::sync
