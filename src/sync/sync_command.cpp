/*
 * Runs the sync command: an optional settings wizard, loading, then a review loop over every raw
 * entry that collects text edits and rewrites the file after each change. The terminal and the
 * review run are created lazily on the first entry that is not skip-marked, so a file whose
 * entries are all skipped never opens a terminal. Both are torn down before the buffered report
 * and the summary go to standard error. The edits are finally applied to the loaded text once
 * more, checked for UTF-8 validity, and printed when there is no input file.
 */
#include "sync/sync_command.hpp"

#include <fmt/format.h>

#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "base/utils.hpp"
#include "io/bib_reader.hpp"
#include "sync/engine.hpp"
#include "sync/review.hpp"
#include "sync/wizard.hpp"
#include "text/edit.hpp"

namespace citeforge::sync {

Result<int> run_sync_command(const SyncOptions& options, std::string text, const ConfigLayers& base,
                             CommandIo io, net::OnlineSettings online,
                             TerminalOpener open_terminal) {
  // Without an opener from the caller the curses terminal is used, its pointer converted to the
  // base type the opener returns.
  if (!open_terminal) {
    open_terminal = []() -> Result<std::unique_ptr<Terminal>> {
      Result<std::unique_ptr<CursesTerminal>> opened = CursesTerminal::open();
      if (!opened) return std::unexpected(std::move(opened.error()));
      return std::unique_ptr<Terminal>(std::move(*opened));
    };
  }
  // A file without settings of its own gets the settings dialogue first.
  if (options.input_file && !has_directive(text)) {
    // The wizard needs the settings resolved from the base layers; a failure here stops before any
    // terminal is opened.
    Result<CFConfig> config = resolve_config(base);
    if (!config) return std::unexpected(std::move(config.error()));
    // The wizard's terminal lives only inside this lambda, so it is closed before the file is
    // loaded and the review opens its own.
    Result<WizardChoice> choice = [&]() -> Result<WizardChoice> {
      Result<std::unique_ptr<Terminal>> terminal = open_terminal();
      if (!terminal) return std::unexpected(std::move(terminal.error()));
      return run_wizard(*options.input_file, *config, **terminal);
    }();
    if (!choice) return std::unexpected(std::move(choice.error()));
    if (const WizardWrite* write = std::get_if<WizardWrite>(&*choice)) {
      // The block goes above the original text, and the same combined text is then loaded, so
      // entry spans match the file on disk.
      std::string with_block = directive_block(write->toml) + "\n" + text;
      Result<void> written = write_file_atomically(*options.input_file, with_block);
      if (!written) return std::unexpected(std::move(written.error()));
      text = std::move(with_block);
    }
  }
  // A file's dialect comes from its path, pasted text's from its content.
  const Dialect dialect =
      options.input_file ? dialect_of_path(*options.input_file) : dialect_of_text(text);
  Result<std::shared_ptr<const SyncBibliography>> file =
      load_sync_bibliography(std::move(text), dialect, base);
  if (!file) return std::unexpected(std::move(file.error()));
  Result<net::OnlineClient> client = net::open_online_client(std::move(online));
  if (!client) return std::unexpected(std::move(client.error()));

  const SyncBibliography& bib = **file;
  std::vector<TextEdit> edits;
  std::size_t updated = 0, skipped = 0, always = 0, no_match = 0;
  // Lines for standard error wait until the terminal is given back.
  std::string report;
  std::unique_ptr<Terminal> terminal;
  std::optional<ReviewRun> run;

  const auto run_entries = [&]() -> Result<void> {
    for (std::size_t index = 0; index < bib.raw.entries.size(); ++index) {
      const RawEntry& entry = bib.raw.entries[index];
      if (is_skipped(entry)) {
        ++skipped;
        continue;
      }
      if (!terminal) {
        Result<std::unique_ptr<Terminal>> opened = open_terminal();
        if (!opened) return std::unexpected(std::move(opened.error()));
        terminal = std::move(*opened);
        // The run refers to the terminal, so it is built only once the terminal exists.
        run.emplace(ReviewRun{*file, *client, *terminal, SyncMode::Override});
      }
      Result<ReviewOutcome> outcome = review_entry(*run, index);
      if (!outcome) return std::unexpected(std::move(outcome.error()));
      switch (outcome->kind) {
        case ReviewOutcome::Kind::NoMatch:
          ++no_match;
          continue;
        case ReviewOutcome::Kind::Skipped:
          ++skipped;
          continue;
        case ReviewOutcome::Kind::Updated:
          ++updated;
          // The edit replaces the entry's whole span in the loaded text with the reviewed text.
          edits.push_back({entry.span.start, entry.span.end, std::move(outcome->text)});
          break;
        case ReviewOutcome::Kind::SkippedAlways:
          ++always;
          edits.push_back(skip_marker_edit(bib.text, entry));
          if (!options.quiet)
            report += fmt::format("{}: marked always-skip (citeforge-skip)\n", entry.key);
          break;
      }
      // Written at once: what was accepted survives a review stopped later.
      if (options.input_file) {
        // Every edit so far is reapplied to the loaded text rather than to the last written file,
        // so the spans, taken from that text, stay valid.
        Result<void> written = apply_edits_to_file(*options.input_file, bib.text, edits);
        if (!written) return std::unexpected(std::move(written.error()));
      }
    }
    return {};
  };
  Result<void> reviewed = run_entries();
  // The run is reset before the terminal it refers to.
  run.reset();
  terminal.reset();  // the screen is restored before anything is printed
  io.err << report;
  // The report is printed even when the review failed, so always-skip markers already written are
  // still announced.
  if (!reviewed) return std::unexpected(std::move(reviewed.error()));

  if (!options.quiet) {
    io.err << fmt::format("\n{} updated, {} skipped, {} marked always-skip, {} no match\n", updated,
                          skipped, always, no_match);
  }
  // The same edits on the loaded text give the final text; for a file this matches what was last
  // written, and it is still checked for edit errors and UTF-8.
  std::expected<std::string, EditError> result = apply_edits_to_string(bib.text, edits);
  if (!result) return fail(std::string(edit_error_message(result.error())));
  if (!is_valid_utf8(*result)) {
    return fail("sync result is not valid UTF-8: invalid byte sequence");
  }
  // Only pasted text is printed, since a file was already written entry by entry; the status is 0
  // whatever the counts.
  if (!options.input_file) io.out << *result;
  return 0;
}

}  // namespace citeforge::sync
