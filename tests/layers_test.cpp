// The source tree is layered: a folder may include from its own layer or a
// lower one, never from above, and no two units include each other through
// any chain. These tests read every #include of src/ and hold the tree to that.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace citeforge {
namespace {

namespace fs = std::filesystem;

// Rank of each top-level folder of src/, lowest first. Folders of one rank
// do not depend on each other's being there (config and text, model and
// tables); check builds on net, which knows nothing of check.
const std::map<std::string, int> kLayerRank = {
    {"base", 0},   {"text", 1},  {"config", 1}, {"model", 2}, {"tables", 2}, {"io", 3},
    {"format", 4}, {"check", 5}, {"net", 5},    {"sync", 6},  {"app", 7},    {"main.cpp", 8},
};

const fs::path kSource = fs::path(CITEFORGE_SOURCE_DIR) / "src";

struct Include {
  std::string from;  // path of the including file, relative to src/
  std::string to;    // the included path as written, relative to src/
};

std::vector<Include> project_includes() {
  std::vector<Include> out;
  for (const auto& item : fs::recursive_directory_iterator(kSource)) {
    if (!item.is_regular_file()) continue;
    const std::string ext = item.path().extension().string();
    if (ext != ".cpp" && ext != ".hpp" && ext != ".def") continue;
    const std::string from = fs::relative(item.path(), kSource).generic_string();
    std::ifstream in(item.path());
    std::string line;
    while (std::getline(in, line)) {
      const std::string prefix = "#include \"";
      if (line.rfind(prefix, 0) != 0) continue;
      const auto end = line.find('"', prefix.size());
      if (end == std::string::npos) continue;
      out.push_back({from, line.substr(prefix.size(), end - prefix.size())});
    }
  }
  return out;
}

std::string top_folder(const std::string& path) { return path.substr(0, path.find('/')); }

// A unit is a header with its source file: "io/ris.hpp" and "io/ris.cpp" are "io/ris".
std::string unit_of(const std::string& path) { return path.substr(0, path.rfind('.')); }

TEST(Layers, EveryFolderHasARank) {
  for (const auto& item : fs::directory_iterator(kSource)) {
    const std::string name = item.path().filename().string();
    EXPECT_TRUE(kLayerRank.contains(name)) << "src/" << name << " has no layer";
  }
}

TEST(Layers, IncludesPointToTheSameOrALowerLayer) {
  const std::vector<Include> includes = project_includes();
  ASSERT_FALSE(includes.empty());
  for (const Include& inc : includes) {
    // Every include names its file from src/, so that a reader sees the layer.
    ASSERT_TRUE(fs::exists(kSource / inc.to)) << inc.from << " includes " << inc.to;
    const auto from = kLayerRank.find(top_folder(inc.from));
    const auto to = kLayerRank.find(top_folder(inc.to));
    ASSERT_NE(from, kLayerRank.end()) << inc.from;
    ASSERT_NE(to, kLayerRank.end()) << inc.to;
    EXPECT_LE(to->second, from->second) << inc.from << " includes the higher " << inc.to;
  }
}

TEST(Layers, NoUnitsDependOnEachOtherInACircle) {
  std::map<std::string, std::set<std::string>> edges;
  for (const Include& inc : project_includes()) {
    const std::string from = unit_of(inc.from);
    const std::string to = unit_of(inc.to);
    if (from != to) edges[from].insert(to);
  }
  // Depth-first search; a unit met again while still on the path closes a circle.
  std::map<std::string, int> state;  // 1 on the path, 2 done
  std::vector<std::string> path;
  std::function<void(const std::string&)> visit = [&](const std::string& unit) {
    state[unit] = 1;
    path.push_back(unit);
    for (const std::string& next : edges[unit]) {
      if (state[next] == 1) {
        std::string circle;
        for (auto it = std::find(path.begin(), path.end(), next); it != path.end(); ++it) {
          circle += *it + " -> ";
        }
        ADD_FAILURE() << "include circle: " << circle << next;
      } else if (state[next] == 0) {
        visit(next);
      }
    }
    path.pop_back();
    state[unit] = 2;
  };
  for (const auto& [unit, targets] : edges) {
    if (state[unit] == 0) visit(unit);
  }
}

}  // namespace
}  // namespace citeforge
