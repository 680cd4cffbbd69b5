/*
 * Converts between TeX input and Unicode for a fixed set of accent commands and named characters.
 * Towards Unicode, `token_at` reads one token at a time, `find_tex_commands` walks them outside
 * math and attaches each accent's argument, `tex_command_to_unicode` gives each command its text,
 * and `tex_to_unicode` turns these into byte-range edits, widened over one enclosing brace pair,
 * before reducing `\href` links to their text. Towards TeX, `unicode_to_tex` passes ASCII through
 * and hands each other character to `char_to_tex`, which tries look-alikes, then named spellings,
 * then a base letter plus one accent mark.
 */
#include "text/tex.hpp"

#include <fmt/format.h>

#include <cstdint>

#include "base/error.hpp"
#include "base/utils.hpp"
#include "text/edit.hpp"
#include "text/regex.hpp"
#include "text/unicode.hpp"

namespace citeforge {
namespace {

struct Accent {
  std::string_view name;
  char32_t mark;
  // A letter name would run into a following letter as one control word (`\vc`), so the base after
  // these is braced.
  bool letter_named;  // written "{\v{c}}" rather than "{\'e}"
};

// The marks are distinct, so `accent_with_mark` finds at most one accent per mark.
constexpr Accent kAccents[] = {
    {"`", 0x0300, false}, {"'", 0x0301, false}, {"^", 0x0302, false}, {"~", 0x0303, false},
    {"=", 0x0304, false}, {"u", 0x0306, true},  {".", 0x0307, false}, {"\"", 0x0308, false},
    {"r", 0x030A, true},  {"H", 0x030B, true},  {"v", 0x030C, true},  {"d", 0x0323, true},
    {"c", 0x0327, true},  {"k", 0x0328, true},
};

const Accent* accent_named(std::string_view name) {
  for (const Accent& a : kAccents) {
    if (a.name == name) return &a;
  }
  return nullptr;
}

const Accent* accent_with_mark(char32_t mark) {
  for (const Accent& a : kAccents) {
    if (a.mark == mark) return &a;
  }
  return nullptr;
}

struct NamedChar {
  std::string_view name;
  char32_t cp;
};

// Commands without argument and the characters they stand for. \DE and \DH
// both read as Ð; Ð is written back as \DH (see `tex_spelling`).
constexpr NamedChar kNamedChars[] = {
    {"DE", 0x00D0},
    {"j", 0x0237},
    {"pounds", 0x00A3},
    {"S", 0x00A7},
    {"copyright", 0x00A9},
    {"guillemotleft", 0x00AB},
    {"textregistered", 0x00AE},
    {"P", 0x00B6},
    {"guillemotright", 0x00BB},
    {"AA", 0x00C5},
    {"AE", 0x00C6},
    {"DH", 0x00D0},
    {"O", 0x00D8},
    {"TH", 0x00DE},
    {"ss", 0x00DF},
    {"aa", 0x00E5},
    {"ae", 0x00E6},
    {"dh", 0x00F0},
    {"o", 0x00F8},
    {"th", 0x00FE},
    {"i", 0x0131},
    {"L", 0x0141},
    {"l", 0x0142},
    {"NG", 0x014A},
    {"ng", 0x014B},
    {"OE", 0x0152},
    {"oe", 0x0153},
    {"dag", 0x2020},
    {"ddag", 0x2021},
    {"dots", 0x2026},
    {"texttrademark", 0x2122},
};

// What `char_to_tex` writes for the named characters (ȷ has no spelling).
constexpr std::pair<char32_t, std::string_view> kTexSpellings[] = {
    {0x00A3, "{\\pounds}"},
    {0x00A7, "{\\S}"},
    {0x00A9, "{\\copyright}"},
    {0x00AB, "{\\guillemotleft}"},
    {0x00AE, "{\\textregistered}"},
    {0x00B6, "{\\P}"},
    {0x00BB, "{\\guillemotright}"},
    {0x00C5, "{\\AA}"},
    {0x00C6, "{\\AE}"},
    {0x00D0, "{\\DH}"},
    {0x00D8, "{\\O}"},
    {0x00DE, "{\\TH}"},
    {0x00DF, "{\\ss}"},
    {0x00E5, "{\\aa}"},
    {0x00E6, "{\\ae}"},
    {0x00F0, "{\\dh}"},
    {0x00F8, "{\\o}"},
    {0x00FE, "{\\th}"},
    {0x0131, "{\\i}"},
    {0x0141, "{\\L}"},
    {0x0142, "{\\l}"},
    {0x014A, "{\\NG}"},
    {0x014B, "{\\ng}"},
    {0x0152, "{\\OE}"},
    {0x0153, "{\\oe}"},
    {0x2020, "{\\dag}"},
    {0x2021, "{\\ddag}"},
    {0x2026, "{\\dots}"},
    {0x2122, "{\\texttrademark}"},
};

std::optional<std::string_view> tex_spelling(char32_t c) {
  for (const auto& [cp, spelling] : kTexSpellings) {
    if (cp == c) return spelling;
  }
  return std::nullopt;
}

// The token that starts at `pos` (< text.size()). Tokens are produced one at
// a time so that command search needs no token vector.
TexToken token_at(std::string_view text, std::size_t pos) {
  switch (text[pos]) {
    case '{':
      return {TexTokenKind::OpenBrace, pos, pos + 1};
    case '}':
      return {TexTokenKind::CloseBrace, pos, pos + 1};
    case '$': {
      // `$$` is one token so display math toggles the state once; as two tokens it would toggle on
      // and straight off again and let the commands inside through.
      const bool doubled = pos + 1 < text.size() && text[pos + 1] == '$';
      return {TexTokenKind::MathToggle, pos, pos + (doubled ? 2 : 1)};
    }
    case '\\': {
      std::size_t end = pos + 1;
      while (end < text.size() && is_ascii_alpha(text[end])) ++end;
      // Not a control word: the name is the one character after the backslash.
      if (end == pos + 1 && end < text.size()) end += decode_utf8(text, end).length;
      return {TexTokenKind::Command, pos, end};
    }
    default:
      return {TexTokenKind::Text, pos, pos + decode_utf8(text, pos).length};
  }
}

// Carriage return is not among them, so it is never skipped as a command's trailing blank.
constexpr bool is_command_blank(char c) { return c == ' ' || c == '\t' || c == '\n'; }

// `\i` or `\j`, the dotless letters an accent is put on (`\'\i` is í).
bool is_dotless_letter(std::string_view text, const TexToken& token) {
  // Compares the written bytes; `\it` is a longer control word and does not match.
  const std::string_view written = text.substr(token.start, token.end - token.start);
  return token.kind == TexTokenKind::Command && (written == "\\i" || written == "\\j");
}

// An accent's argument with the blanks around it removed, as TeX reads
// `\'{\i }`.
std::string_view trim_command_blanks(std::string_view text) {
  while (!text.empty() && is_command_blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_command_blank(text.back())) text.remove_suffix(1);
  return text;
}

// The CloseBrace matching the OpenBrace that ends just before `pos`.
std::optional<TexToken> matching_close_brace(std::string_view text, std::size_t pos) {
  // Depth starts at 1 for the brace already passed. `\}` is a Command token and does not count, so
  // in `{a\}b}` the last byte closes. Unbalanced input gives nothing.
  int depth = 1;
  while (pos < text.size()) {
    const TexToken t = token_at(text, pos);
    if (t.kind == TexTokenKind::OpenBrace) {
      ++depth;
    } else if (t.kind == TexTokenKind::CloseBrace && --depth == 0) {
      return t;
    }
    pos = t.end;
  }
  return std::nullopt;
}

}  // namespace

std::vector<TexToken> tokenize_tex(std::string_view text) {
  std::vector<TexToken> tokens;
  for (std::size_t pos = 0; pos < text.size();) {
    tokens.push_back(token_at(text, pos));
    pos = tokens.back().end;
  }
  return tokens;
}

std::vector<TexCommand> find_tex_commands(std::string_view text) {
  std::vector<TexCommand> commands;
  // An unbalanced `$` leaves the rest of the text in math, where no commands are reported.
  bool in_math = false;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const TexToken token = token_at(text, pos);
    pos = token.end;
    if (token.kind == TexTokenKind::MathToggle) {
      in_math = !in_math;
      continue;
    }
    if (token.kind != TexTokenKind::Command || in_math) continue;

    // The name is everything after the backslash; it is empty for a backslash at the end.
    TexCommand command{text.substr(token.start + 1, token.end - token.start - 1), std::nullopt,
                       token.start, token.end};
    // As in TeX, the blanks after a command belong to it.
    while (pos < text.size() && is_command_blank(text[pos])) ++pos;
    command.end = pos;
    // Only accents take an argument. Example: for `\' e` the blank is skipped and the Text token
    // `e` becomes the argument, so [start, end) covers all four bytes.
    if (accent_named(command.name) != nullptr && pos < text.size()) {
      const TexToken next = token_at(text, pos);
      // Any other command after an accent, as in `\'\ss`, leaves the accent without argument and
      // is examined on the next turn.
      if (next.kind == TexTokenKind::Text || is_dotless_letter(text, next)) {
        command.argument = text.substr(next.start, next.end - next.start);
        command.end = pos = next.end;
        // `\'\i x`: the blanks after the control word go with it, as in TeX.
        if (next.kind == TexTokenKind::Command) {
          while (pos < text.size() && is_command_blank(text[pos])) ++pos;
          command.end = pos;
        }
      } else if (next.kind == TexTokenKind::OpenBrace) {
        // Without a matching brace, pos stays at the open brace, the accent gets no argument and
        // the group's tokens are examined on their own.
        if (const auto close = matching_close_brace(text, next.end)) {
          command.argument = text.substr(next.end, close->start - next.end);
          // Moving pos past the group keeps commands inside the argument from being reported
          // again.
          command.end = pos = close->end;
        }
      }
    }
    commands.push_back(command);
  }
  return commands;
}

std::optional<std::string> tex_command_to_unicode(const TexCommand& command) {
  if (command.argument) {
    const Accent* accent = accent_named(command.name);
    if (accent == nullptr) return std::nullopt;
    const std::string_view arg = *command.argument;
    const std::string_view bare = trim_command_blanks(arg);
    // Only a bare `\i` or `\j` is replaced; any other argument keeps all its bytes and the mark
    // follows its last character, so `{ab}` accents the b.
    std::string base = bare == "\\i" ? "i" : bare == "\\j" ? "j" : std::string(arg);
    append_utf8(base, accent->mark);
    // NFC composes base and mark where a precomposed character exists: `\'e` gives é.
    return to_nfc(base);
  }
  for (const NamedChar& named : kNamedChars) {
    if (named.name == command.name) {
      std::string out;
      append_utf8(out, named.cp);
      return out;
    }
  }
  return std::nullopt;
}

std::pair<std::size_t, std::size_t> widen_to_braces(std::string_view text, std::size_t start,
                                                    std::size_t end) {
  // Example: in `{\'e}` the command covers [1, 4) with braces at 0 and 4, so the edit becomes [0,
  // 5) and leaves no empty `{}`.
  if (start > 0 && text[start - 1] == '{' && end < text.size() && text[end] == '}') {
    return {start - 1, end + 1};
  }
  return {start, end};
}

std::string tex_to_unicode(std::string_view text) {
  // Both the commands and the href pattern start with a backslash.
  if (text.find('\\') == std::string_view::npos) return std::string(text);

  std::vector<TextEdit> edits;
  for (const TexCommand& command : find_tex_commands(text)) {
    std::optional<std::string> replacement = tex_command_to_unicode(command);
    // Commands with no Unicode text, such as `\emph`, stay as written.
    if (!replacement) continue;
    const auto [start, end] = widen_to_braces(text, command.start, command.end);
    edits.push_back({start, end, std::move(*replacement)});
  }

  std::string out;
  if (edits.empty()) {
    out = text;
  } else {
    auto edited = apply_edits_to_string(text, edits);
    if (!edited) internal_error("writing edits to a Vec cannot fail");
    if (!is_valid_utf8(*edited)) internal_error("edits over UTF-8 text stay UTF-8");
    out = std::move(*edited);
  }

  // `\href` is in neither table, so it survives the edits and its link text is already converted:
  // `\href{u}{Caf\'e}` becomes `Café`.
  if (out.find("\\href") != std::string::npos) {
    // Static, so the pattern compiles on the first call only.
    static const Regex kHref(R"(\\href\{[^}]*\}\{([^}]*)\})");
    out = regex_replace_all(out, *kHref, R"(\1)");
  }
  return out;
}

// Each replacement is ASCII that TeX typesets as that character, so `char_to_tex` tries these
// first.
std::optional<std::string_view> look_alike_replacement(char32_t c) {
  switch (c) {
    case 0x00A0:
      return "~";
    case 0x2010:
    case 0x2011:
    case 0x2012:
    case 0x2212:
      return "-";
    case 0x2013:
      return "--";
    case 0x2014:
    case 0x2015:
      return "---";
    case 0x2018:
      return "`";
    case 0x2019:
      return "'";
    case 0x201C:
      return "``";
    case 0x201D:
      return "''";
    default:
      return std::nullopt;
  }
}

std::optional<std::string> char_to_tex(char32_t c) {
  if (const auto ascii = look_alike_replacement(c)) return std::string(*ascii);
  if (const auto spelling = tex_spelling(c)) return std::string(*spelling);
  // Any ASCII left over has no spelling.
  if (c < 0x80) return std::nullopt;

  const std::u32string parts = canonical_decomposition(c);
  // Only a base with exactly one mark is spelled; a character that does not decompose, or
  // decomposes into more parts, gives nothing.
  if (parts.size() != 2) return std::nullopt;
  const Accent* accent = accent_with_mark(parts[1]);
  if (accent == nullptr) return std::nullopt;
  const char32_t base = parts[0];
  // A dotted i or j under an accent is written with the dotless letter.
  if (base == U'i') return fmt::format("{{\\{}{{\\i}}}}", accent->name);
  if (base == U'j') return fmt::format("{{\\{}{{\\j}}}}", accent->name);
  std::string base_text;
  append_utf8(base_text, base);
  // Example: č splits into c and the mark of the letter-named `\v`, giving `{\v{c}}`; é gives
  // `{\'e}`, as `'` is a symbol.
  if (accent->letter_named) return fmt::format("{{\\{}{{{}}}}}", accent->name, base_text);
  return fmt::format("{{\\{}{}}}", accent->name, base_text);
}

std::string unicode_to_tex(std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size() && static_cast<unsigned char>(text[pos]) < 0x80) ++pos;
  if (pos == text.size()) return std::string(text);

  std::string out;
  // Spellings such as `{\'e}` are longer than the two bytes of é, so some extra room is reserved.
  out.reserve(text.size() + text.size() / 8);
  out.append(text.substr(0, pos));
  while (pos < text.size()) {
    const std::size_t run = pos;
    while (pos < text.size() && static_cast<unsigned char>(text[pos]) < 0x80) ++pos;
    out.append(text.substr(run, pos - run));
    if (pos == text.size()) break;
    const DecodedChar d = decode_utf8(text, pos);
    if (const auto tex = char_to_tex(d.cp)) {
      out += *tex;
    } else {
      // A character without spelling is copied as its own bytes.
      out.append(text.substr(pos, d.length));
    }
    pos += d.length;
  }
  return out;
}

}  // namespace citeforge
