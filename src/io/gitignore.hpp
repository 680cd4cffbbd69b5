// The patterns of a .gitignore file, for deciding which files and folders a
// search for bibliographies passes over. Covers what such files commonly
// hold: "#" comments, "!" to take a path back, a trailing "/" for folders
// only, a "/" at the start or inside to anchor a pattern to the file's own
// folder, "*", "?", "[...]" classes and "**" for any number of folders.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace citeforge {

class GitignoreRules {
 public:
  // The patterns of the text of one .gitignore file, in order.
  [[nodiscard]] static GitignoreRules parse(std::string_view text);

  // The verdict of the last pattern matching `path` ("/"-separated, relative
  // to the folder of the .gitignore file): true for ignored, false for taken
  // back with "!", nothing when no pattern matches.
  [[nodiscard]] std::optional<bool> verdict(std::string_view path, bool is_dir) const;

  [[nodiscard]] bool empty() const { return patterns_.empty(); }

 private:
  struct Pattern {
    std::vector<std::string> segments;  // the glob split at "/"
    bool negated = false;
    bool dir_only = false;
    bool anchored = false;  // matched against the whole path, not the last name
  };
  std::vector<Pattern> patterns_;
};

// Whether the glob `pattern` matches all of `name`: "*" any run and "?" any
// one character other than "/", "[...]" one of a set ("[!...]" or "[^...]"
// none of it, "a-z" ranges), "\" makes the next character literal.
[[nodiscard]] bool glob_matches(std::string_view pattern, std::string_view name);

}  // namespace citeforge
