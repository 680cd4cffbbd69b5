#include "io/bib_paths.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "test_support.hpp"

namespace citeforge {
namespace {

namespace fs = std::filesystem;
using testing::CurrentDir;
using testing::TempDir;

std::vector<std::string> listed_paths(const std::vector<fs::path>& args) {
  std::vector<std::string> names;
  for (const InputPath& item : collect_bib_files(args)) {
    EXPECT_FALSE(item.error.has_value()) << item.path;
    names.push_back(item.path.generic_string() + (item.found_in_folder ? "" : " (named)"));
  }
  return names;
}

class BibPaths : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* file :
         {"top.bib", "notes.txt", "a/one.bib", "a/b/two.bib", "a/b/c/three.bib", ".hidden/h.bib",
          "build/out.bib", "a/x.tmp.bib", "a/keep.tmp.bib", "a/b/local.bib", "z.bib"}) {
      fs::create_directories((dir_.path() / file).parent_path());
      write_text(dir_.path() / file, "@misc{k, title = {T}}\n");
    }
    write_text(dir_.path() / ".gitignore", "build/\n*.tmp.bib\n!keep.tmp.bib\n");
    write_text(dir_.path() / "a/b/.gitignore", "local.bib\n");
  }
  TempDir dir_;
  CurrentDir cwd_{dir_.path()};
};

// Folders are searched in path order, without hidden folders, other
// extensions, and what any .gitignore on the way excludes.
TEST_F(BibPaths, FolderSearchSkipsHiddenAndIgnored) {
  EXPECT_EQ(listed_paths({"."}),
            (std::vector<std::string>{"a/b/c/three.bib", "a/b/two.bib", "a/keep.tmp.bib",
                                      "a/one.bib", "top.bib", "z.bib"}));
  // Below the folder as typed; a .gitignore above it still counts inside a
  // git work tree, and not outside one.
  fs::create_directory(dir_.path() / ".git");
  write_text(dir_.path() / "a/b/c/x.tmp.bib", "");
  EXPECT_EQ(listed_paths({"a/b"}), (std::vector<std::string>{"a/b/c/three.bib", "a/b/two.bib"}));
  fs::remove(dir_.path() / ".git");
  EXPECT_EQ(listed_paths({"a/b"}),
            (std::vector<std::string>{"a/b/c/three.bib", "a/b/c/x.tmp.bib", "a/b/two.bib"}));
}

// Named files are taken as they are (ignored, hidden or missing), in the
// order given; a file reached twice is listed once.
TEST_F(BibPaths, NamedFilesKeepTheirOrderOnce) {
  EXPECT_EQ(
      listed_paths({"z.bib", "build/out.bib", "missing.bib", "a/b", "./z.bib", "a/b/two.bib"}),
      (std::vector<std::string>{"z.bib (named)", "build/out.bib (named)", "missing.bib (named)",
                                "a/b/c/three.bib", "a/b/two.bib"}));
}

// Symbolic links are not followed inside a folder: a link back up would
// loop, and rewriting a linked file would replace the link.
TEST_F(BibPaths, SymbolicLinksInFoldersAreSkipped) {
  fs::create_directory_symlink(dir_.path() / "a", dir_.path() / "a/b/loop");
  fs::create_symlink(dir_.path() / "top.bib", dir_.path() / "a/b/c/link.bib");
  EXPECT_EQ(listed_paths({"a/b"}), (std::vector<std::string>{"a/b/c/three.bib", "a/b/two.bib"}));
}

}  // namespace
}  // namespace citeforge
