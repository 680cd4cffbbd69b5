// `format`, `check` and `convert` over what the command line names: one
// file as the command handles it alone, several files and folders at once
// (in parallel, reported in path order), or standard input given as "-".
#pragma once

#include "app/cli.hpp"
#include "base/command_io.hpp"
#include "base/error.hpp"
#include "config/config.hpp"

namespace citeforge {

// What standard input is called in reports when no name is given.
inline constexpr std::string_view kStdinName = "<stdin>";

// With a single file, what `format` does to it alone; errors are returned.
// With several paths, every file is formatted, each with the configuration
// it would get alone (a file found in a folder: the nearest citeforge.toml
// from its own folder), a failing file is reported on `io.err` as
// "Error: {path}: {error}" without stopping the others, `--check` names each
// file that would change, and the status is the worst of the files'.
[[nodiscard]] Result<int> run_format_paths(const cli::Format& command, const ConfigLayers& base,
                                           CommandIo io);

// The same for `check`; with several paths each file's findings are
// reported in turn and one summary counts them all.
[[nodiscard]] Result<int> run_check_paths(const cli::Check& command, const ConfigLayers& base,
                                          CommandIo io);

// `convert`, from standard input when the input is "-".
[[nodiscard]] Result<int> run_convert_input(const cli::Convert& command, const ConfigLayers& base,
                                            CommandIo io);

// Whether the check report is written with colour: `--color always` always,
// `never` never, `auto` on a terminal; without the option always, unless the
// NO_COLOR convention asks for none (`no_color`: the variable is set and not
// empty), which also holds for `auto`.
[[nodiscard]] bool check_report_in_colour(std::optional<cli::ColorChoice> choice,
                                          bool stdout_is_terminal, bool no_color);

}  // namespace citeforge
