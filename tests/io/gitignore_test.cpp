#include "io/gitignore.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace citeforge {
namespace {

// One .gitignore text, one path below its folder, and the verdict expected.
struct GitignoreCase {
  std::string rules;
  std::string path;
  bool is_dir;
  std::optional<bool> ignored;  // nothing: no pattern matches
};

TEST(Gitignore, VerdictsOfCommonPatterns) {
  const GitignoreCase cases[] = {
      // A plain name matches at any depth, files and folders alike.
      {"build", "build", true, true},
      {"build", "a/b/build", true, true},
      {"build", "a/build/x.bib", false, std::nullopt},  // the folder is skipped before
      {"build", "builder", false, std::nullopt},
      // Comments, blank lines and trailing blanks; "\#" and "\!" are literal.
      {"# build\n\n   \nbuild   \n", "build", false, true},
      {"# build\n", "# build", false, std::nullopt},
      {"\\#notes\n", "#notes", false, true},
      {"\\!important.bib\n", "!important.bib", false, true},
      {"a\\ \n", "a ", false, true},
      {"build\r\n", "build", true, true},
      // Globs within one name.
      {"*.bib", "refs.bib", false, true},
      {"*.bib", "deep/in/refs.bib", false, true},
      {"*.bib", "refs.bibx", false, std::nullopt},
      {"ref?.bib", "refs.bib", false, true},
      {"ref?.bib", "ref.bib", false, std::nullopt},
      {"draft-*-old.bib", "draft-2020-x-old.bib", false, true},
      {"[a-c]*.bib", "b.bib", false, true},
      {"[a-c]*.bib", "d.bib", false, std::nullopt},
      {"[!a-c]*.bib", "d.bib", false, true},
      {"[^a-c]*.bib", "a.bib", false, std::nullopt},
      {"[]]x", "]x", false, true},
      {"[ab", "[ab", false, true},  // an unclosed class is literal
      {"\\*.bib", "*.bib", false, true},
      {"\\*.bib", "a.bib", false, std::nullopt},
      // A trailing "/" matches folders only.
      {"out/", "out", true, true},
      {"out/", "out", false, std::nullopt},
      {"out/", "x/out", true, true},
      // A leading or inner "/" anchors to the .gitignore's folder.
      {"/refs.bib", "refs.bib", false, true},
      {"/refs.bib", "sub/refs.bib", false, std::nullopt},
      {"docs/old", "docs/old", true, true},
      {"docs/old", "x/docs/old", true, std::nullopt},
      {"docs/*.bib", "docs/a.bib", false, true},
      {"docs/*.bib", "docs/x/a.bib", false, std::nullopt},  // "*" does not cross "/"
      // "**": any number of folders.
      {"**/cache", "cache", true, true},
      {"**/cache", "a/b/cache", true, true},
      {"a/**/b.bib", "a/b.bib", false, true},
      {"a/**/b.bib", "a/x/y/b.bib", false, true},
      {"a/**/b.bib", "c/a/b.bib", false, std::nullopt},
      {"vendor/**", "vendor/x.bib", false, true},
      {"vendor/**", "vendor/deep/x.bib", false, true},
      {"vendor/**", "vendor", true, std::nullopt},
      // "!" takes back what an earlier pattern ignored; the last match decides.
      {"*.bib\n!keep.bib\n", "keep.bib", false, false},
      {"*.bib\n!keep.bib\n", "drop.bib", false, true},
      {"!keep.bib\n*.bib\n", "keep.bib", false, true},
      {"out/\n!out/\n", "out", true, false},
  };
  for (const GitignoreCase& c : cases) {
    SCOPED_TRACE(c.rules + " | " + c.path);
    EXPECT_EQ(GitignoreRules::parse(c.rules).verdict(c.path, c.is_dir), c.ignored);
  }
}

TEST(Gitignore, NothingToMatch) {
  EXPECT_TRUE(GitignoreRules::parse("# only a comment\n\n/\n!\n").empty());
  EXPECT_EQ(GitignoreRules::parse("*").verdict("", false), std::nullopt);
}

}  // namespace
}  // namespace citeforge
