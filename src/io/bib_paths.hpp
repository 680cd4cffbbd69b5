// Which files a run over several paths works through: files named as they
// are, folders searched for *.bib files.
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <vector>

#include "base/error.hpp"

namespace citeforge {

// One file to work on, or a folder that could not be searched.
struct InputPath {
  std::filesystem::path path;  // as reports name it: as typed, or below a folder as typed
  bool found_in_folder = false;
  std::optional<Error> error;  // the folder (or one below it) could not be read
};

// The files `paths` stand for, in their order: a path that is not a folder
// stands for itself (whether it exists or not: reading it reports that); a
// folder for the regular *.bib files below it, in path order, leaving out
// hidden folders (names starting with "."), symbolic links, and whatever
// the .gitignore files of the folder, of the folders below it and, inside a
// git work tree, of the folders above it up to the tree's top exclude. A file
// reached twice (named twice, or named and found) is listed once, where it
// first appears.
[[nodiscard]] std::vector<InputPath> collect_bib_files(
    std::span<const std::filesystem::path> paths);

}  // namespace citeforge
