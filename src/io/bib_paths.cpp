#include "io/bib_paths.hpp"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <system_error>
#include <utility>

#include "io/gitignore.hpp"

namespace citeforge {
namespace {

namespace fs = std::filesystem;

// The .gitignore patterns of one folder, and how to turn a path relative to
// the searched folder into one relative to theirs: drop `strip` leading
// characters, then put `prefix` in front.
struct IgnoreLevel {
  GitignoreRules rules;
  std::size_t strip = 0;
  std::string prefix;
};

std::optional<GitignoreRules> read_gitignore(const fs::path& dir) {
  std::ifstream in(dir / ".gitignore", std::ios::binary);
  if (!in) return std::nullopt;
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  GitignoreRules rules = GitignoreRules::parse(text);
  if (rules.empty()) return std::nullopt;
  return rules;
}

// The deepest .gitignore with a verdict decides.
bool gitignored(const std::vector<IgnoreLevel>& levels, const std::string& relative, bool is_dir) {
  for (auto it = levels.rbegin(); it != levels.rend(); ++it) {
    const std::string path = it->prefix + relative.substr(it->strip);
    if (const std::optional<bool> verdict = it->rules.verdict(path, is_dir)) return *verdict;
  }
  return false;
}

// The .gitignore files of the folders above `root` inside its git work tree
// (the nearest folder above holding ".git"), outermost first. Outside a work
// tree, none apply.
std::vector<IgnoreLevel> enclosing_levels(const fs::path& root) {
  std::error_code ec;
  const fs::path absolute = fs::weakly_canonical(fs::absolute(root, ec), ec);
  if (ec) return {};
  std::vector<fs::path> above;  // innermost first
  fs::path dir = absolute;
  for (;;) {
    if (fs::exists(fs::symlink_status(dir / ".git", ec))) break;
    const fs::path parent = dir.parent_path();
    if (parent == dir || parent.empty()) return {};  // not in a work tree
    dir = parent;
    above.push_back(dir);
  }
  std::vector<IgnoreLevel> levels;
  for (auto it = above.rbegin(); it != above.rend(); ++it) {
    std::optional<GitignoreRules> rules = read_gitignore(*it);
    if (!rules) continue;
    levels.push_back(
        {std::move(*rules), 0, absolute.lexically_relative(*it).generic_string() + "/"});
  }
  return levels;
}

struct FolderSearch {
  fs::path root;
  std::vector<IgnoreLevel> levels;
  std::vector<InputPath> found;

  // Searches `dir` (`relative` to the root, "" for the root itself, else
  // ending in "/").
  void search(const fs::path& dir, const std::string& relative) {
    const bool has_rules = [&] {
      std::optional<GitignoreRules> rules = read_gitignore(dir);
      if (!rules) return false;
      levels.push_back({std::move(*rules), relative.size(), ""});
      return true;
    }();
    std::error_code ec;
    fs::directory_iterator it(dir, ec);
    if (ec) {
      found.push_back({root / relative, true, system_error(ec.value())});
    }
    std::vector<std::pair<std::string, bool>> children;  // name, is folder
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
      const fs::file_status status = it->symlink_status(ec);
      if (ec) break;
      std::string name = it->path().filename().string();
      if (fs::is_directory(status)) {
        if (!name.starts_with('.')) children.emplace_back(std::move(name), true);
      } else if (fs::is_regular_file(status) && it->path().extension() == ".bib") {
        children.emplace_back(std::move(name), false);
      }
    }
    if (ec) found.push_back({root / relative, true, system_error(ec.value())});
    std::sort(children.begin(), children.end());
    for (const auto& [name, is_dir] : children) {
      const std::string child = relative + name;
      if (gitignored(levels, child, is_dir)) continue;
      if (is_dir) {
        search(dir / name, child + "/");
      } else {
        found.push_back({(root / child).lexically_normal(), true, std::nullopt});
      }
    }
    if (has_rules) levels.pop_back();
  }
};

}  // namespace

std::vector<InputPath> collect_bib_files(std::span<const fs::path> paths) {
  std::vector<InputPath> all;
  for (const fs::path& path : paths) {
    std::error_code ec;
    if (!fs::is_directory(path, ec)) {
      all.push_back({path, false, std::nullopt});
      continue;
    }
    FolderSearch search{path, enclosing_levels(path), {}};
    search.search(path, "");
    // Path order across the folder's depths, not only within one folder.
    std::stable_sort(search.found.begin(), search.found.end(),
                     [](const InputPath& a, const InputPath& b) { return a.path < b.path; });
    std::move(search.found.begin(), search.found.end(), std::back_inserter(all));
  }
  // The same file twice would be rewritten by two workers at once. One
  // folder cannot list a file twice (links are not followed).
  if (paths.size() < 2) return all;
  std::set<fs::path> seen;
  std::vector<InputPath> unique;
  unique.reserve(all.size());
  for (InputPath& item : all) {
    if (!item.error) {
      std::error_code ec;
      fs::path key = fs::weakly_canonical(fs::absolute(item.path, ec), ec);
      if (ec) key = item.path;
      if (!seen.insert(std::move(key)).second) continue;
    }
    unique.push_back(std::move(item));
  }
  return unique;
}

}  // namespace citeforge
