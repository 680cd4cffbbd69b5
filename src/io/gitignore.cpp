#include "io/gitignore.hpp"

#include <cstddef>

namespace citeforge {
namespace {

// Matches a bracket class starting at pattern[p] == '[' against `c`. Sets `p`
// past the class and returns whether it matched; nothing when the class is
// not closed (the "[" is then an ordinary character).
std::optional<bool> match_class(std::string_view pattern, std::size_t& p, char c) {
  std::size_t i = p + 1;
  bool negate = false;
  if (i < pattern.size() && (pattern[i] == '!' || pattern[i] == '^')) {
    negate = true;
    ++i;
  }
  bool matched = false;
  bool first = true;
  while (i < pattern.size() && (first || pattern[i] != ']')) {
    first = false;
    char low = pattern[i];
    if (low == '\\' && i + 1 < pattern.size()) low = pattern[++i];
    char high = low;
    if (i + 2 < pattern.size() && pattern[i + 1] == '-' && pattern[i + 2] != ']') {
      high = pattern[i + 2];
      if (high == '\\' && i + 3 < pattern.size()) {
        high = pattern[i + 3];
        ++i;
      }
      i += 2;
    }
    if (low <= c && c <= high) matched = true;
    ++i;
  }
  if (i >= pattern.size()) return std::nullopt;
  p = i + 1;
  return matched != negate;
}

// Segment lists: a "**" segment stands for any number of whole segments.
bool segments_match(const std::vector<std::string>& pattern, std::size_t p,
                    const std::vector<std::string_view>& path, std::size_t s) {
  while (p < pattern.size()) {
    if (pattern[p] == "**") {
      // A final "**" needs at least one segment ("dir/**" is what dir holds).
      if (p + 1 == pattern.size()) return s < path.size();
      for (std::size_t skip = s; skip <= path.size(); ++skip) {
        if (segments_match(pattern, p + 1, path, skip)) return true;
      }
      return false;
    }
    if (s == path.size() || !glob_matches(pattern[p], path[s])) return false;
    ++p;
    ++s;
  }
  return s == path.size();
}

std::vector<std::string_view> split_path(std::string_view path) {
  std::vector<std::string_view> parts;
  std::size_t pos = 0;
  while (pos <= path.size()) {
    const std::size_t slash = path.find('/', pos);
    const std::size_t end = slash == std::string_view::npos ? path.size() : slash;
    if (end > pos) parts.push_back(path.substr(pos, end - pos));
    if (slash == std::string_view::npos) break;
    pos = slash + 1;
  }
  return parts;
}

// Trailing blanks are dropped unless escaped with "\".
std::string_view trim_pattern_end(std::string_view line) {
  while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) {
    const std::size_t before = line.size() - 1;
    std::size_t backslashes = 0;
    while (backslashes < before && line[before - 1 - backslashes] == '\\') ++backslashes;
    if (backslashes % 2 == 1) break;
    line.remove_suffix(1);
  }
  return line;
}

}  // namespace

bool glob_matches(std::string_view pattern, std::string_view name) {
  // Iterative matching with one backtracking point: the last "*" seen. A
  // later "*" makes an earlier one's choice irrelevant, so this is exact
  // within one name (no "/" to cross).
  std::size_t p = 0;
  std::size_t n = 0;
  std::size_t star_p = std::string_view::npos;
  std::size_t star_n = 0;
  while (n < name.size()) {
    if (p < pattern.size()) {
      const char pc = pattern[p];
      if (pc == '*') {
        while (p < pattern.size() && pattern[p] == '*') ++p;
        star_p = p;
        star_n = n;
        continue;
      }
      if (name[n] != '/') {
        if (pc == '?') {
          ++p;
          ++n;
          continue;
        }
        if (pc == '[') {
          std::size_t after = p;
          const std::optional<bool> in_class = match_class(pattern, after, name[n]);
          if (in_class.has_value()) {
            if (*in_class) {
              p = after;
              ++n;
              continue;
            }
          } else if (name[n] == '[') {
            ++p;
            ++n;
            continue;
          }
        } else {
          const bool escaped = pc == '\\' && p + 1 < pattern.size();
          if (name[n] == (escaped ? pattern[p + 1] : pc)) {
            p += escaped ? 2 : 1;
            ++n;
            continue;
          }
        }
      } else if (pc == '/') {
        ++p;
        ++n;
        continue;
      }
    }
    // Mismatch: let the last "*" take one more character, if it can.
    if (star_p == std::string_view::npos || name[star_n] == '/') return false;
    p = star_p;
    n = ++star_n;
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

GitignoreRules GitignoreRules::parse(std::string_view text) {
  GitignoreRules rules;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t nl = text.find('\n', pos);
    if (nl == std::string_view::npos) nl = text.size();
    std::string_view line = text.substr(pos, nl - pos);
    pos = nl + 1;
    if (line.ends_with('\r')) line.remove_suffix(1);
    line = trim_pattern_end(line);
    if (line.empty() || line.front() == '#') continue;
    Pattern pattern;
    if (line.front() == '!') {
      pattern.negated = true;
      line.remove_prefix(1);
    } else if (line.starts_with("\\!") || line.starts_with("\\#")) {
      line.remove_prefix(1);
    }
    if (line.ends_with('/')) {
      pattern.dir_only = true;
      line.remove_suffix(1);
    }
    // A "/" anywhere but at the end ties the pattern to this folder.
    pattern.anchored = line.find('/') != std::string_view::npos;
    if (line.starts_with('/')) line.remove_prefix(1);
    if (line.empty()) continue;
    for (std::string_view part : split_path(line)) pattern.segments.emplace_back(part);
    rules.patterns_.push_back(std::move(pattern));
  }
  return rules;
}

std::optional<bool> GitignoreRules::verdict(std::string_view path, bool is_dir) const {
  const std::vector<std::string_view> parts = split_path(path);
  if (parts.empty()) return std::nullopt;
  for (auto it = patterns_.rbegin(); it != patterns_.rend(); ++it) {
    const Pattern& pattern = *it;
    if (pattern.dir_only && !is_dir) continue;
    const bool matched = pattern.anchored ? segments_match(pattern.segments, 0, parts, 0)
                                          : glob_matches(pattern.segments.front(), parts.back());
    if (matched) return !pattern.negated;
  }
  return std::nullopt;
}

}  // namespace citeforge
