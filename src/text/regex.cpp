/*
 * Rewrites RE2 patterns so that white-space classes and case folding cover only ASCII, then
 * compiles them. A Rewriter copies the pattern in one left-to-right pass, spelling `\s` and `\S`
 * as explicit classes and, where folding is on, turning each ASCII letter into a two-case class. A
 * stack with one fold flag per open group records where `(?i)` applies, and the `i` flag is
 * dropped from each flag group it reads.
 */
#include "text/regex.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "base/error.hpp"

namespace citeforge {
namespace {

// The six space bytes as escapes, usable as a class of its own, as a negated class or as members
// inside another class.
constexpr std::string_view kSpaceClassBody = "\\t\\n\\x0B\\f\\r ";

bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
char swap_case(char c) { return static_cast<char>(c ^ 0x20); }

// Adds to a class body the other-case letters of the ASCII range [lo, hi].
void append_case_partners(std::string& out, unsigned char lo, unsigned char hi) {
  // Intersects [from, to] with one letter block and appends the other-case image of the overlap.
  // Example: the range X-c yields "A-C" from a-c and "x-z" from X-Z; the bytes between Z and a add
  // nothing.
  auto partner_range = [&](unsigned char from, unsigned char to, unsigned char a, unsigned char z) {
    const unsigned char s = std::max(from, a);
    const unsigned char e = std::min(to, z);
    if (s > e) return;
    out += swap_case(static_cast<char>(s));
    if (e > s) {
      out += '-';
      out += swap_case(static_cast<char>(e));
    }
  };
  partner_range(lo, hi, 'a', 'z');
  partner_range(lo, hi, 'A', 'Z');
}

// Rewrites one pattern; `pos` walks it. Flag groups are tracked with a stack
// because RE2 scopes `(?i)` to the enclosing group.
class Rewriter {
 public:
  explicit Rewriter(std::string_view pattern) : in_(pattern) {}

  // The bottom flag is false and is never popped, since `)` pops only while more than one remains;
  // so folding starts off.
  std::string run() {
    fold_.push_back(false);
    while (pos_ < in_.size()) step();
    return out_;
  }

 private:
  bool folding() const { return fold_.back(); }

  void step() {
    const char c = in_[pos_];
    if (c == '\\') {
      escape_outside_class();
    } else if (c == '[') {
      char_class();
    } else if (c == '(') {
      open_group();
    } else if (c == ')') {
      if (fold_.size() > 1) fold_.pop_back();
      out_ += c;
      ++pos_;
    } else if (folding() && is_ascii_letter(c)) {
      out_ += '[';
      out_ += c;
      out_ += swap_case(c);
      out_ += ']';
      ++pos_;
    } else {
      out_ += c;
      ++pos_;
    }
  }

  // Other escapes are copied as two bytes, so `\d` or `\b` are never folded; a trailing backslash
  // is copied alone.
  void escape_outside_class() {
    if (pos_ + 1 >= in_.size()) {
      out_ += in_.substr(pos_);
      pos_ = in_.size();
      return;
    }
    const char e = in_[pos_ + 1];
    if (e == 's') {
      out_ += "[";
      out_ += kSpaceClassBody;
      out_ += "]";
    } else if (e == 'S') {
      out_ += "[^";
      out_ += kSpaceClassBody;
      out_ += "]";
    } else if (e == 'p' || e == 'P') {
      copy_property_escape();
      return;
    } else {
      out_ += in_.substr(pos_, 2);
    }
    pos_ += 2;
  }

  // \pL or \p{Name}: copied whole so the name is not folded.
  void copy_property_escape() {
    std::size_t end = pos_ + 2;
    if (end < in_.size() && in_[end] == '{') {
      const std::size_t close = in_.find('}', end);
      end = close == std::string_view::npos ? in_.size() : close + 1;
    } else if (end < in_.size()) {
      ++end;
    }
    out_ += in_.substr(pos_, end - pos_);
    pos_ = end;
  }

  // Partners of the class's letters and ranges are collected apart and appended just before `]`,
  // which keeps negation right: with folding, `[^a]` becomes `[^aA]`.
  void char_class() {
    out_ += '[';
    ++pos_;
    if (pos_ < in_.size() && in_[pos_] == '^') {
      out_ += '^';
      ++pos_;
    }
    std::string partners;
    bool first = true;
    while (pos_ < in_.size()) {
      const char c = in_[pos_];
      // A `]` right after `[` or `[^` is a member, as in `[]a]`.
      if (c == ']' && !first) break;
      first = false;
      if (c == '[' && pos_ + 1 < in_.size() && in_[pos_ + 1] == ':') {
        // POSIX class such as [:alpha:]; RE2 reads these as ASCII already.
        const std::size_t close = in_.find(":]", pos_ + 2);
        const std::size_t end = close == std::string_view::npos ? in_.size() : close + 2;
        out_ += in_.substr(pos_, end - pos_);
        pos_ = end;
        continue;
      }
      if (c == '\\' && pos_ + 1 < in_.size()) {
        const char e = in_[pos_ + 1];
        if (e == 's') {
          out_ += kSpaceClassBody;
          pos_ += 2;
          continue;
        }
        // `\S` cannot be listed as members of a class, so inside one it stops the program.
        if (e == 'S') internal_error("\\S inside a character class is not supported");
        if (e == 'p' || e == 'P') {
          copy_property_escape();
          continue;
        }
        out_ += in_.substr(pos_, 2);
        pos_ += 2;
        continue;
      }
      // A literal, possibly the start of a range lo-hi.
      const unsigned char lo = static_cast<unsigned char>(c);
      // A `-` before `]` or before an escape does not form a range. Partners are added only for
      // ranges ending below 0x80.
      if (pos_ + 2 < in_.size() && in_[pos_ + 1] == '-' && in_[pos_ + 2] != ']' &&
          in_[pos_ + 2] != '\\') {
        const unsigned char hi = static_cast<unsigned char>(in_[pos_ + 2]);
        out_ += in_.substr(pos_, 3);
        if (folding() && hi < 0x80) append_case_partners(partners, lo, hi);
        pos_ += 3;
        continue;
      }
      out_ += c;
      if (folding() && is_ascii_letter(c)) partners += swap_case(c);
      ++pos_;
    }
    out_ += partners;
    if (pos_ < in_.size()) {
      out_ += ']';
      ++pos_;
    }
  }

  // "(?flags)" changes the current group; "(?flags:" opens a group with them.
  void open_group() {
    if (pos_ + 1 < in_.size() && in_[pos_ + 1] == '?') {
      std::size_t p = pos_ + 2;
      bool negate = false;
      bool fold = folding();
      std::string kept;
      std::string kept_negated;
      // `i` only sets `fold`, which a preceding `-` turns off, and is never copied; other flags
      // keep their side of the `-`.
      while (p < in_.size() && in_[p] != ')' && in_[p] != ':') {
        const char f = in_[p];
        if (f == '-') {
          negate = true;
        } else if (f == 'i') {
          fold = !negate;
        } else if (f == 'P' || f == '<' || f == '=' || f == '!') {
          break;  // named or lookaround group: not a flag group
        } else {
          (negate ? kept_negated : kept) += f;
        }
        ++p;
      }
      if (p < in_.size() && (in_[p] == ')' || in_[p] == ':')) {
        std::string flags = kept;
        if (!kept_negated.empty()) flags += "-" + kept_negated;
        if (in_[p] == ')') {
          fold_.back() = fold;
          // `(?i)` alone emits nothing; the rewritten letters carry its effect.
          if (!flags.empty()) out_ += "(?" + flags + ")";
        } else {
          // `(?i:` becomes `(?:` with its own fold level, which its `)` pops.
          fold_.push_back(fold);
          out_ += "(?" + flags + ":";
        }
        pos_ = p + 1;
        return;
      }
    }
    // A plain or named group inherits the fold flag and its `)` restores the outer one: `(?i)a(b)`
    // becomes `[aA]([bB])`.
    fold_.push_back(folding());
    out_ += '(';
    ++pos_;
  }

  std::string_view in_;
  std::size_t pos_ = 0;
  std::string out_;
  std::vector<bool> fold_;
};

}  // namespace

std::string ascii_regex_syntax(std::string_view pattern) { return Rewriter(pattern).run(); }

std::unique_ptr<RE2> compile_ascii_regex(std::string_view pattern) {
  RE2::Options options;
  options.set_log_errors(false);
  const std::string syntax = ascii_regex_syntax(pattern);
  auto re = std::make_unique<RE2>(syntax, options);
  // With log_errors off RE2 prints nothing itself; the message shows the rewritten syntax, not the
  // input.
  if (!re->ok()) internal_error("invalid regular expression " + syntax + ": " + re->error());
  return re;
}

const RE2& Regex::get() const {
  // call_once compiles once even under concurrent first calls and makes `compiled_` visible to
  // every thread that returns from it.
  std::call_once(once_, [this] { compiled_ = compile_ascii_regex(pattern_); });
  return *compiled_;
}

std::string regex_replace_all(std::string_view text, const RE2& re, std::string_view rewrite) {
  std::string result(text);
  RE2::GlobalReplace(&result, re, re2::StringPiece(rewrite.data(), rewrite.size()));
  return result;
}

}  // namespace citeforge
