// Helpers shared by the tests: temporary directories, file contents, running
// the citeforge binary.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/warning.hpp"

namespace citeforge::testing {

// A fresh directory under the system temporary directory, removed afterwards.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  [[nodiscard]] const std::filesystem::path& path() const { return path_; }
  // Names of the entries in the directory, sorted.
  [[nodiscard]] std::vector<std::string> file_names() const;

 private:
  std::filesystem::path path_;
};

// Changes the working directory for the lifetime of the object.
class CurrentDir {
 public:
  explicit CurrentDir(const std::filesystem::path& dir);
  ~CurrentDir();
  CurrentDir(const CurrentDir&) = delete;
  CurrentDir& operator=(const CurrentDir&) = delete;

 private:
  std::filesystem::path previous_;
};

// The outcome of running the citeforge binary.
struct RunResult {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs the built citeforge with `args` in `cwd`, feeding `stdin_text`.
// The citeforge executable the tests run: the one built beside them, unless
// CITEFORGE_TEST_BINARY names another (the test run checks the optimised
// build's executable with the sanitizer build's tests that way).
[[nodiscard]] std::string citeforge_binary();

// NO_COLOR is removed from its environment, so that every run sees the
// defaults; `env` sets variables (NO_COLOR among them) for one run.
[[nodiscard]] RunResult run_citeforge(
    const std::vector<std::string>& args, const std::filesystem::path& cwd,
    std::string_view stdin_text = {},
    const std::vector<std::pair<std::string, std::string>>& env = {});

// Files of the shared corpus of real bibliographies (*.bib), sorted.
[[nodiscard]] std::vector<std::filesystem::path> corpus_files();

// Faults in the system calls behind temporary files (`temp_file_calls`) for
// the lifetime of the object: with `write_errno` other than 0 every write
// fails with it (ENOSPC: a full disk); with `unnamed_files` false the file
// system refuses O_TMPFILE, as many do, and temporary files are named.
class TempFileFaults {
 public:
  TempFileFaults(int write_errno, bool unnamed_files);
  ~TempFileFaults();
  TempFileFaults(const TempFileFaults&) = delete;
  TempFileFaults& operator=(const TempFileFaults&) = delete;
};

// Collects warnings for the lifetime of the object.
class WarningCapture {
 public:
  WarningCapture()
      : previous_(set_warning_sink([this](std::string_view text) { text_ += text; })) {}
  ~WarningCapture() { set_warning_sink(std::move(previous_)); }
  [[nodiscard]] const std::string& text() const { return text_; }

 private:
  std::string text_;
  WarningSink previous_;
};

}  // namespace citeforge::testing

namespace citeforge {
void write_text(const std::filesystem::path& path, std::string_view text);
[[nodiscard]] std::string read_text(const std::filesystem::path& path);
}  // namespace citeforge
