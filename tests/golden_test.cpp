// Golden command-line cases: tests/golden/<command>/<case>/ holds
//   cmd      the arguments, one per line
//   input/   files copied into a fresh working directory
//   stdin    (optional) text fed to standard input
//   stdout, stderr, status   what the run must print and return
//   output/  every file the working directory must hold afterwards, byte for byte
// Set CITEFORGE_UPDATE_GOLDEN=1 to rewrite stdout, stderr, status and output/
// from the current binary; review the diff like code.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "test_support.hpp"

namespace citeforge {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t nl = text.find('\n', pos);
    if (nl == std::string::npos) nl = text.size();
    lines.push_back(text.substr(pos, nl - pos));
    pos = nl + 1;
  }
  return lines;
}

std::vector<fs::path> golden_cases() {
  std::vector<fs::path> cases;
  const fs::path root = fs::path(CITEFORGE_SOURCE_DIR) / "tests" / "golden";
  if (!fs::exists(root)) return cases;
  for (const auto& command : fs::directory_iterator(root)) {
    if (!command.is_directory()) continue;
    for (const auto& c : fs::directory_iterator(command.path())) {
      if (fs::exists(c.path() / "cmd")) cases.push_back(c.path());
    }
  }
  std::sort(cases.begin(), cases.end());
  return cases;
}

// Relative paths of the regular files under `dir`, sorted.
std::vector<std::string> files_under(const fs::path& dir) {
  std::vector<std::string> names;
  if (!fs::exists(dir)) return names;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    if (entry.is_regular_file()) names.push_back(fs::relative(entry.path(), dir).string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

void run_case(const fs::path& dir, bool update) {
  testing::TempDir work;
  if (fs::exists(dir / "input")) {
    fs::copy(dir / "input", work.path(), fs::copy_options::recursive);
  }
  const std::string stdin_text = fs::exists(dir / "stdin") ? read_text(dir / "stdin") : "";
  const auto result = testing::run_citeforge(lines_of(read_text(dir / "cmd")), work.path(), stdin_text);

  if (update) {
    write_text(dir / "stdout", result.out);
    write_text(dir / "stderr", result.err);
    write_text(dir / "status", std::to_string(result.status) + "\n");
    fs::remove_all(dir / "output");
    fs::create_directories(dir / "output");
    fs::copy(work.path(), dir / "output", fs::copy_options::recursive);
    return;
  }
  EXPECT_EQ(result.out, read_text(dir / "stdout"));
  EXPECT_EQ(result.err, read_text(dir / "stderr"));
  EXPECT_EQ(std::to_string(result.status) + "\n", read_text(dir / "status"));
  const auto expected_files = files_under(dir / "output");
  EXPECT_EQ(files_under(work.path()), expected_files);
  for (const auto& name : expected_files) {
    SCOPED_TRACE(name);
    EXPECT_EQ(read_text(work.path() / name), read_text(dir / "output" / name));
  }
}

TEST(GoldenCli, EveryCaseMatches) {
  const char* flag = std::getenv("CITEFORGE_UPDATE_GOLDEN");
  const bool update = flag != nullptr && std::string(flag) == "1";
  const auto cases = golden_cases();
  ASSERT_FALSE(cases.empty()) << "no golden cases found";
  for (const auto& dir : cases) {
    SCOPED_TRACE(fs::relative(dir, fs::path(CITEFORGE_SOURCE_DIR)).string());
    run_case(dir, update);
  }
}

}  // namespace
}  // namespace citeforge
