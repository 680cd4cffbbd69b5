#include "text/line_diff.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cstddef>
#include <dtl/dtl.hpp>
#include <iterator>
#include <vector>

namespace citeforge {
namespace {

// Lines around each change that a hunk shows.
constexpr std::size_t kContextLines = 3;

// The lines of `text`, each with its line feed if it has one.
std::vector<std::string_view> diff_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t nl = text.find('\n', pos);
    const std::size_t end = nl == std::string_view::npos ? text.size() : nl + 1;
    lines.push_back(text.substr(pos, end - pos));
    pos = end;
  }
  return lines;
}

// One step of the edit script: a line kept, removed from `before` or added
// from `after`.
struct DiffStep {
  enum class Kind : std::uint8_t { Keep, Remove, Add };
  Kind kind;
  std::string_view line;
};

std::vector<DiffStep> edit_script(const std::vector<std::string_view>& before,
                                  const std::vector<std::string_view>& after) {
  dtl::Diff<std::string_view, std::vector<std::string_view>> diff(before, after);
  diff.onHuge();
  diff.compose();
  std::vector<DiffStep> steps;
  for (const auto& [line, info] : diff.getSes().getSequence()) {
    DiffStep::Kind kind = DiffStep::Kind::Keep;
    if (info.type == dtl::SES_DELETE) kind = DiffStep::Kind::Remove;
    if (info.type == dtl::SES_ADD) kind = DiffStep::Kind::Add;
    steps.push_back({kind, line});
  }
  // Within each run of changes the removed lines come first, as diff shows them.
  for (auto run = steps.begin(); run != steps.end();) {
    if (run->kind == DiffStep::Kind::Keep) {
      ++run;
      continue;
    }
    auto end = std::find_if(run, steps.end(),
                            [](const DiffStep& step) { return step.kind == DiffStep::Kind::Keep; });
    std::stable_partition(run, end,
                          [](const DiffStep& step) { return step.kind == DiffStep::Kind::Remove; });
    run = end;
  }
  return steps;
}

// "start,count" of one side of a hunk header; an empty range names the line
// before it, and a single line goes without its count.
std::string hunk_range(std::size_t first_index, std::size_t count) {
  if (count == 0) return fmt::format("{},0", first_index);
  if (count == 1) return fmt::format("{}", first_index + 1);
  return fmt::format("{},{}", first_index + 1, count);
}

struct DiffColours {
  std::string_view bold, cyan, red, green, reset;
};

void append_step(std::string& out, const DiffStep& step, const DiffColours& c) {
  std::string_view colour;
  char mark = ' ';
  if (step.kind == DiffStep::Kind::Remove) {
    colour = c.red;
    mark = '-';
  } else if (step.kind == DiffStep::Kind::Add) {
    colour = c.green;
    mark = '+';
  }
  std::string_view line = step.line;
  const bool has_feed = line.ends_with('\n');
  if (has_feed) line.remove_suffix(1);
  out += colour;
  out += mark;
  out += line;
  if (!colour.empty()) out += c.reset;
  out += '\n';
  if (!has_feed) out += "\\ No newline at end of file\n";
}

}  // namespace

void append_unified_diff(std::string& out, std::string_view name, std::string_view before,
                         std::string_view after, bool colour) {
  if (before == after) return;
  const DiffColours c = colour
                            ? DiffColours{"\x1b[1m", "\x1b[36m", "\x1b[31m", "\x1b[32m", "\x1b[0m"}
                            : DiffColours{};
  const std::vector<DiffStep> steps = edit_script(diff_lines(before), diff_lines(after));

  fmt::format_to(std::back_inserter(out), "{}--- {}{}\n{}+++ {}{}\n", c.bold, name,
                 colour ? c.reset : "", c.bold, name, colour ? c.reset : "");
  // Line numbers (0-based) on each side where every step starts.
  std::vector<std::size_t> old_at(steps.size() + 1);
  std::vector<std::size_t> new_at(steps.size() + 1);
  for (std::size_t i = 0; i < steps.size(); ++i) {
    old_at[i + 1] = old_at[i] + (steps[i].kind != DiffStep::Kind::Add ? 1 : 0);
    new_at[i + 1] = new_at[i] + (steps[i].kind != DiffStep::Kind::Remove ? 1 : 0);
  }
  std::size_t i = 0;
  while (i < steps.size()) {
    while (i < steps.size() && steps[i].kind == DiffStep::Kind::Keep) ++i;
    if (i == steps.size()) break;
    // A hunk runs from the context before its first change to the context
    // after its last one; changes closer than twice the context share it.
    const std::size_t first = i - std::min(i, kContextLines);
    std::size_t last_change = i;
    std::size_t j = i;
    while (j < steps.size()) {
      if (steps[j].kind != DiffStep::Kind::Keep) {
        last_change = j;
        ++j;
        continue;
      }
      std::size_t run = j;
      while (run < steps.size() && steps[run].kind == DiffStep::Kind::Keep) ++run;
      if (run == steps.size() || run - j > 2 * kContextLines) break;
      j = run;
    }
    const std::size_t end = std::min(steps.size(), last_change + 1 + kContextLines);
    fmt::format_to(std::back_inserter(out), "{}@@ -{} +{} @@{}\n", c.cyan,
                   hunk_range(old_at[first], old_at[end] - old_at[first]),
                   hunk_range(new_at[first], new_at[end] - new_at[first]), colour ? c.reset : "");
    for (std::size_t k = first; k < end; ++k) append_step(out, steps[k], c);
    i = end;
  }
}

}  // namespace citeforge
