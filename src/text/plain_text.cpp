#include "text/plain_text.hpp"

#include <array>

#include "base/utils.hpp"
#include "text/tex.hpp"

namespace citeforge {
namespace {

// Bytes that start markup or white space: 1 for those that always need
// conversion, 2 for a space or hyphen, which need it only doubled.
constexpr std::array<unsigned char, 256> kSpecial = [] {
  std::array<unsigned char, 256> table{};
  for (unsigned char c : std::string_view("\\{}~$\t\n\v\f\r")) table[c] = 1;
  table[' '] = 2;
  table['-'] = 2;
  return table;
}();

// Whether `text` holds anything `tex_to_plain_text` changes. Most values are
// plain already; this one pass keeps them from being copied byte by byte.
bool needs_conversion(std::string_view text) {
  if (text.empty()) return false;
  if (text.front() == ' ' || text.back() == ' ') return true;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char kind = kSpecial[static_cast<unsigned char>(text[i])];
    if (kind == 0) continue;
    // The last byte is no space, and a hyphen there has none after it.
    if (kind == 1 || (i + 1 < text.size() && text[i + 1] == text[i])) return true;
  }
  return false;
}

// The conversion proper, for text that needs it.
std::string convert(std::string_view text);

std::string convert_tex(std::string_view text) {
  if (text.find('\\') == std::string_view::npos) return convert(text);
  return convert(tex_to_unicode(text));
}

// Control words that print a word or character of their own.
std::string_view spelled_word(std::string_view name) {
  struct Row {
    std::string_view name;
    std::string_view text;
  };
  static constexpr Row kRows[] = {
      {"TeX", "TeX"},
      {"LaTeX", "LaTeX"},
      {"LaTeXe", "LaTeX2e"},
      {"BibTeX", "BibTeX"},
      {"XeTeX", "XeTeX"},
      {"LuaTeX", "LuaTeX"},
      {"ldots", "\u2026"},
      {"dots", "\u2026"},
      {"textendash", "\u2013"},
      {"textemdash", "\u2014"},
      {"textquoteright", "\u2019"},
      {"textquoteleft", "\u2018"},
      {"textbackslash", "\\"},
      {"quad", " "},
      {"qquad", " "},
      {"par", " "},
      {"newline", " "},
      {"space", " "},
  };
  for (const Row& row : kRows) {
    if (row.name == name) return row.text;
  }
  return {};
}

// Declarations that change only the look of what follows ("{\em word}").
bool is_declaration(std::string_view name) {
  static constexpr std::string_view kNames[] = {
      "em",         "it",         "bf",         "rm",       "sc",           "sf",
      "tt",         "sl",         "bfseries",   "itshape",  "scshape",      "mdseries",
      "upshape",    "slshape",    "normalfont", "relax",    "protect",      "noindent",
      "nobreak",    "hfill",      "break",      "unskip",   "ignorespaces", "small",
      "large",      "Large",      "LARGE",      "huge",     "Huge",         "footnotesize",
      "scriptsize", "tiny",       "normalsize", "boldmath", "unboldmath",   "displaystyle",
      "textstyle",  "allowbreak", "hbox",       "mbox",     "nocorr",       "null",
  };
  for (std::string_view known : kNames) {
    if (known == name) return true;
  }
  return false;
}

// The text a control word stands for: its spelling from the table; nothing
// for a declaration or a command given an argument (`\emph{word}` leaves
// only "word"); otherwise, for a macro unknown here such as `\TUG`, its name,
// which is the best reading a plain text can give of it.
std::string_view control_word_text(std::string_view name, std::string_view rest) {
  if (const std::string_view word = spelled_word(name); !word.empty()) return word;
  if (is_declaration(name)) return {};
  const std::size_t next = rest.find_first_not_of(" \t\n\r");
  if (next != std::string_view::npos && rest[next] == '{' &&
      rest.substr(next).substr(0, 2) != "{}") {
    return {};
  }
  return name;
}

class PlainWriter {
 public:
  explicit PlainWriter(std::size_t size) { out_.reserve(size); }

  // White space is held back until text follows, so that runs collapse and
  // nothing is left at either end.
  void space() { space_pending_ = !out_.empty(); }
  void text(std::string_view piece) {
    if (piece.empty()) return;
    if (space_pending_) out_ += ' ';
    space_pending_ = false;
    out_ += piece;
  }
  void text(char c) { text(std::string_view(&c, 1)); }
  std::string take() { return std::move(out_); }

 private:
  std::string out_;
  bool space_pending_ = false;
};

std::string convert(std::string_view text) {
  PlainWriter out(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (is_ascii_space(c)) {
      out.space();
      ++i;
    } else if (c == '{' || c == '}' || c == '$') {
      ++i;
    } else if (c == '~') {
      out.text("\u00A0");
      ++i;
    } else if (c == '-') {
      std::size_t run = 1;
      while (i + run < text.size() && text[i + run] == '-') ++run;
      out.text(run == 1 ? "-" : run == 2 ? "\u2013" : "\u2014");
      i += run == 1 || run == 2 || run == 3 ? run : 3;
    } else if (c != '\\') {
      std::size_t end = i + 1;
      while (end < text.size() && kSpecial[static_cast<unsigned char>(text[end])] == 0) ++end;
      out.text(text.substr(i, end - i));
      i = end;
    } else if (i + 1 == text.size()) {
      ++i;  // a lone backslash at the end
    } else if (is_ascii_alpha(text[i + 1])) {
      std::size_t end = i + 1;
      while (end < text.size() && is_ascii_alpha(text[end])) ++end;
      const std::string_view word =
          control_word_text(text.substr(i + 1, end - i - 1), text.substr(end));
      if (word == " ") {
        out.space();
      } else {
        out.text(word);
      }
      // TeX takes the blanks after a control word as part of it; a word
      // that printed something keeps one so that "\TeX is" reads as words.
      const std::size_t blanks_start = end;
      while (end < text.size() && is_ascii_space(text[end])) ++end;
      if (!word.empty() && end > blanks_start) out.space();
      i = end;
    } else if (static_cast<unsigned char>(text[i + 1]) >= 0x80) {
      ++i;  // a backslash before a non-ASCII character: the character stays
    } else {
      const char symbol = text[i + 1];
      if (symbol == ' ' || symbol == '\\' || symbol == ',' || symbol == ';' || symbol == ':' ||
          symbol == '\n') {
        out.space();
      } else if (symbol != '-' && symbol != '/' && symbol != '!' && symbol != '@') {
        // \& \% \_ \$ \# \{ \} and any other escaped character stand for themselves.
        out.text(symbol);
      }
      i += 2;
    }
  }
  return out.take();
}

}  // namespace

std::string tex_to_plain_text(std::string_view text) {
  if (!needs_conversion(text)) return std::string(text);
  return convert_tex(text);
}

std::string take_plain_text(std::string&& text) {
  if (!needs_conversion(text)) return std::move(text);
  return convert_tex(text);
}

bool is_one_braced_group(std::string_view text) {
  if (text.size() < 2 || text.front() != '{' || text.back() != '}') return false;
  int depth = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '{') ++depth;
    if (text[i] == '}' && --depth == 0) return i + 1 == text.size();
  }
  return false;
}

}  // namespace citeforge
