#include "app/file_runs.hpp"

#include <malloc.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "base/parallel.hpp"
#include "check/main.hpp"
#include "format/format.hpp"
#include "io/bib_paths.hpp"
#include "io/bib_reader.hpp"
#include "io/convert.hpp"
#include "io/utils.hpp"

namespace citeforge {
namespace {

namespace fs = std::filesystem;

// Files whose outcome may wait to be printed at one time; bounds memory.
constexpr std::size_t kFilesAhead = 64;

bool no_color_requested() {
  const char* value = std::getenv("NO_COLOR");
  return value != nullptr && *value != '\0';
}

// A single file is handled exactly as the command handles one file; only
// folders and several paths take the path of many files.
bool names_one_file(const std::vector<fs::path>& paths) {
  std::error_code ec;
  return paths.size() == 1 && !fs::is_directory(paths.front(), ec);
}

// The base configuration of each file: a named file gets the run's (the
// defaults and the citeforge.toml nearest to the working directory); a file
// found in a folder the defaults and the citeforge.toml nearest to its own
// folder, looked up once per folder.
class FolderConfigs {
 public:
  explicit FolderConfigs(const ConfigLayers& base) : base_(base) {}

  const ConfigLayers& of(const InputPath& item) {
    if (!item.found_in_folder || base_.layers.empty()) return base_;
    const fs::path dir = item.path.has_parent_path() ? item.path.parent_path() : fs::path(".");
    auto [it, inserted] = by_folder_.try_emplace(dir);
    if (inserted) {
      it->second.layers.push_back(base_.layers.front());  // the defaults
      if (std::optional<fs::path> file = find_config_file(dir)) {
        it->second.layers.push_back(ConfigLayer{file->string(), *file, {}});
      }
    }
    return it->second;
  }

 private:
  const ConfigLayers& base_;
  std::map<fs::path, ConfigLayers> by_folder_;
};

// What one file of many came to; printed in path order.
struct FileOutcome {
  Result<int> status = 0;
  std::string out;
  std::string err;
  check::CheckCounts counts;
};

void report_file_error(std::ostream& err, const fs::path& path, const Error& error) {
  err << "Error: " << path.string() << ": " << render_error_report(error) << "\n";
}

// Memory freed is kept in the heap rather than handed back to the system, so
// that the same pages serve again without a page fault and a zeroing each:
// each file's text and parse are freed before the next file's are made, and
// a check frees and makes lists of findings batch after batch.
void keep_freed_memory_for_reuse() {
  ::mallopt(M_MMAP_THRESHOLD, 32 << 20);
  ::mallopt(M_TRIM_THRESHOLD, 1 << 30);
}

// Runs `produce` for every item, on all cores unless `one_at_a_time`, and
// prints each outcome in item order; returns the worst status.
template <class Produce, class Consume>
int for_each_file(const std::vector<InputPath>& items, bool one_at_a_time, CommandIo io,
                  Produce&& produce, Consume&& consume) {
  keep_freed_memory_for_reuse();
  int worst = 0;
  auto print = [&](std::size_t index, FileOutcome outcome) {
    io.out << outcome.out;
    io.err << outcome.err;
    if (!outcome.status) {
      report_file_error(io.err, items[index].path, outcome.status.error());
      worst = std::max(worst, 1);
      return;
    }
    worst = std::max(worst, *outcome.status);
    consume(index, outcome);
  };
  auto make = [&](std::size_t index) {
    const InputPath& item = items[index];
    if (item.error) return FileOutcome{std::unexpected(*item.error), {}, {}, {}};
    return produce(index);
  };
  if (one_at_a_time) {
    for (std::size_t i = 0; i < items.size(); ++i) print(i, make(i));
  } else {
    ordered_parallel<FileOutcome>(items.size(), kFilesAhead, make, print);
  }
  return worst;
}

FormatMode format_mode(const cli::Format& command) {
  if (command.diff) return FormatMode::Diff;
  return command.check ? FormatMode::Check : FormatMode::Write;
}

}  // namespace

bool check_report_in_colour(std::optional<cli::ColorChoice> choice, bool stdout_is_terminal,
                            bool no_color) {
  if (!choice) return !no_color;
  switch (*choice) {
    case cli::ColorChoice::Always:
      return true;
    case cli::ColorChoice::Never:
      return false;
    case cli::ColorChoice::Auto:
      break;
  }
  return stdout_is_terminal && !no_color;
}

Result<int> run_format_paths(const cli::Format& command, const ConfigLayers& base, CommandIo io) {
  const FormatMode mode = format_mode(command);
  // Diffs are coloured on a terminal, unless NO_COLOR asks for none.
  const bool colour = io.stdout_is_terminal && !no_color_requested();
  std::string out;
  if (is_stdin_argument(command.input_files)) {
    auto text = read_bib_text(io.in);
    if (!text) return std::unexpected(std::move(text.error()));
    const FormatTarget target{.name = command.stdin_filename.value_or(std::string(kStdinName)),
                              .text = &*text,
                              .colour = colour};
    Result<int> status = format_input(fs::path(), mode, target, base, out);
    io.out << out;
    return status;
  }
  if (names_one_file(command.input_files)) {
    const fs::path& path = command.input_files.front();
    Result<int> status =
        format_input(path, mode, FormatTarget{.name = path.string(), .colour = colour}, base, out);
    io.out << out;
    return status;
  }

  const std::vector<InputPath> items = collect_bib_files(command.input_files);
  FolderConfigs configs(base);
  std::vector<const ConfigLayers*> layers;
  for (const InputPath& item : items) layers.push_back(&configs.of(item));
  return for_each_file(
      items, false, io,
      [&](std::size_t index) {
        const InputPath& item = items[index];
        FileOutcome outcome;
        outcome.status = format_input(item.path, mode,
                                      FormatTarget{.name = item.path.string(), .colour = colour},
                                      *layers[index], outcome.out);
        if (mode == FormatMode::Check && outcome.status && *outcome.status == 1) {
          outcome.out = "Would reformat: " + item.path.string() + "\n";
        }
        return outcome;
      },
      [](std::size_t, const FileOutcome&) {});
}

Result<int> run_check_paths(const cli::Check& command, const ConfigLayers& base, CommandIo io) {
  keep_freed_memory_for_reuse();
  const check::ReportPalette& palette =
      check_report_in_colour(command.color, io.stdout_is_terminal, no_color_requested())
          ? check::kColourPalette
          : check::kPlainPalette;
  if (is_stdin_argument(command.input_files)) {
    auto text = read_bib_text(io.in);
    if (!text) return std::unexpected(std::move(text.error()));
    const std::string name = command.stdin_filename.value_or(std::string(kStdinName));
    const Dialect dialect = command.stdin_filename ? dialect_of_path(name) : dialect_of_text(*text);
    return check::run_check_command(
        fs::path(name), dialect, command.fix, command.online, base, io, {},
        check::CheckTarget{
            .name = name, .text = &*text, .palette = &palette, .report = command.report});
  }
  if (names_one_file(command.input_files)) {
    const fs::path& path = command.input_files.front();
    return check::run_check_command(path, dialect_of_path(path), command.fix, command.online, base,
                                    io, {},
                                    check::CheckTarget{.name = path.string(),
                                                       .palette = &palette,
                                                       .report = command.report});
  }

  // A JSON or SARIF report is one document, and the statistics one table:
  // they are made for one input. Annotation lines simply follow each other.
  const check::ReportOptions& report = command.report;
  const bool lines_only = report.format == check::ReportFormat::Github && !report.statistics;
  if (report.machine() && !lines_only) {
    return fail("`--output-format json`, `--output-format sarif` and `--statistics` take one "
                "input file");
  }
  const std::vector<InputPath> items = collect_bib_files(command.input_files);
  FolderConfigs configs(base);
  std::vector<const ConfigLayers*> layers;
  for (const InputPath& item : items) layers.push_back(&configs.of(item));
  check::CheckCounts totals;
  // Network checks keep their own requests in flight; files one at a time
  // keep the services from being asked for many files' entries at once.
  const int worst = for_each_file(
      items, command.online, io,
      [&](std::size_t index) {
        const InputPath& item = items[index];
        FileOutcome outcome;
        std::ostringstream out;
        std::ostringstream err;
        const CommandIo file_io{
            io.in, out, err, io.stdin_is_terminal, io.stderr_is_terminal, io.stdout_is_terminal};
        outcome.status = check::run_check_command(
            item.path, dialect_of_path(item.path), command.fix, command.online, *layers[index],
            file_io, {},
            check::CheckTarget{.name = item.path.string(),
                               .palette = &palette,
                               .counts = &outcome.counts,
                               .report = report});
        outcome.out = std::move(out).str();
        outcome.err = std::move(err).str();
        return outcome;
      },
      [&](std::size_t, const FileOutcome& outcome) {
        totals.total += outcome.counts.total;
        totals.fixable += outcome.counts.fixable;
      });
  if (command.fix) {
    io.out << check::fix_summary(totals.total, totals.fixable);
  } else if (!lines_only) {
    io.out << check::report_summary(totals.total, totals.fixable, palette);
  }
  return worst;
}

Result<int> run_convert_input(const cli::Convert& command, const ConfigLayers& base, CommandIo io) {
  const bool from_stdin = command.input_file == "-";
  if (!from_stdin && !command.from) {
    return run_convert_command(command.input_file, command.output_file, base, io);
  }
  ConvertSource source;
  Result<std::string> text;
  // Standard input's name, when given, stands in for a file name: its
  // extension gives the format and its stem the dialect, unless --from says.
  fs::path input = command.input_file;
  if (from_stdin) {
    text = read_bib_text(io.in);
    if (!text) return std::unexpected(std::move(text.error()));
    source.text = &*text;
    if (command.stdin_filename) input = *command.stdin_filename;
  }
  if (command.from) {
    switch (*command.from) {
      case OutputFormat::Biblatex:
        source.format = FileFormat::Bib;
        source.dialect = Dialect::BibLaTeX;
        break;
      case OutputFormat::Bibtex:
        source.format = FileFormat::Bib;
        source.dialect = Dialect::BibTeX;
        break;
      case OutputFormat::CslJson:
        source.format = FileFormat::CslJson;
        break;
      case OutputFormat::Ris:
        source.format = FileFormat::Ris;
        break;
    }
  }
  return run_convert_command(input, command.output_file, base, io, source);
}

}  // namespace citeforge
