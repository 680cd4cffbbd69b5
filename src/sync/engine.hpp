// The sync engine: asking the online sources for an entry's candidates,
// combining the chosen candidate with the entry, and the `autosync` command
// that does both for every entry of a file and writes the file back once.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/command_io.hpp"
#include "base/error.hpp"
#include "check/rules/online.hpp"
#include "config/config.hpp"
#include "io/bib_parser.hpp"
#include "model/generic_entry.hpp"
#include "net/cached_get.hpp"
#include "sync/mode.hpp"
#include "sync/record.hpp"
#include "text/edit.hpp"

namespace citeforge::sync {

// The name messages give a source: "Crossref", "dblp", "OpenAlex", "PubMed",
// and the resolver's host ("doi.org") for the DOI lookup.
[[nodiscard]] std::string_view source_display_name(SyncSource source);

// The candidates `source` finds for `entry`, best first (possibly none).
// Every request goes through `cached_get` with the TTL and timeout of
// `config`; an answer the source cannot read is dropped from the cache, so
// that it is asked for again next time. Per source:
// - Crossref, Dblp: one search, read with `minimum_score`;
// - OpenAlex: by the entry's DOI (`DoiMatch`); else by the DOI of a single
//   Crossref candidate (`TitleMatch`); else a title search;
// - Pubmed: a search, then the summary of its first hit when there is one;
// - Doi: the DOI lookup of the entry's `doi` ("entry has no DOI" without one).
// Blocks the calling thread; any number of calls may run at once.
[[nodiscard]] Result<CandidateList> fetch_candidates(SyncSource source, const ResolvedEntry& entry,
                                                     const net::OnlineClient& client,
                                                     const SyncConfig& config);

// A candidate with the source that found it.
struct SourcedCandidate {
  MetadataRecord record;
  SyncSource source = SyncSource::Doi;
};

// The candidate `autosync` takes: the sources of `config` are asked in order,
// a failing source or one finding nothing passing to the next; the first
// candidate of the first list that is not empty wins, whatever its match
// (an ambiguous list gives its top-ranked record). Nothing when no source
// finds one.
[[nodiscard]] std::optional<SourcedCandidate> first_candidate(const ResolvedEntry& entry,
                                                              const net::OnlineClient& client,
                                                              const SyncConfig& config);

// What `merge_candidate` needs to know about the file the entry goes into.
struct MergeSettings {
  SyncMode mode = SyncMode::Override;
  Dialect dialect = Dialect::BibTeX;
  const LintConfig& lint;
  const FormatConfig& format;
  // Where a URL that is not the DOI's resolver address is compared with
  // where the DOI leads; without it such a URL stays.
  const check::OnlineAccess* online = nullptr;
};

// The new text of an entry (from "@" to the closing "}") for `record`:
// 1. the record as an entry keyed like `original`, normalised for the
//    dialect; with `Merge`, followed by the normalised original's fields the
//    candidate lacks (its date, year and month dropped when the candidate has
//    a date), and the original's names, date and type where the candidate has
//    none;
// 2. cleaned: in a BibLaTeX file a pages value of more than four digits
//    becomes the eid (or goes, when the eid says the same); a chapter that
//    repeats the title or booktitle goes; a url that is the resolver URL of
//    the entry's own DOI, or where that DOI redirects to, goes;
// 3. written in the dialect with `format`, and given the fixes of the
//    character rules (entities decoded, TeX specials escaped, characters in
//    the dialect's form). Fails when the written text does not read back as
//    one entry.
[[nodiscard]] Result<std::string> merge_candidate(const GenericEntry& original,
                                                  const MetadataRecord& record,
                                                  const MergeSettings& settings);

// The cleanups of step 2 above, on an entry in place. The redirect of the
// DOI is looked up only through `online`, and only when the URL is not
// plainly the DOI's resolver address.
void clean_merged_fields(GenericEntry& entry, Dialect dialect,
                         const check::OnlineAccess* online = nullptr);

// A bibliography read for syncing: its text, dialect, configuration (the
// base layers and the file's directive block), raw parse and resolved view.
// The views point into `text`, so it is only ever handled through the
// pointer `load_sync_bibliography` returns; lookups on other threads share it.
struct SyncBibliography {
  std::string text;
  Dialect dialect = Dialect::BibTeX;
  CFConfig config;
  RawBibliography raw;
  ResolvedBibliography resolved;
};
[[nodiscard]] Result<std::shared_ptr<const SyncBibliography>> load_sync_bibliography(
    std::string text, Dialect dialect, const ConfigLayers& base);

// The edit that marks entry `entry` of `text` to be skipped by every later
// sync: "citeforge-skip = {true}," inserted before its closing brace, after
// a comma of its own when the last field has none.
[[nodiscard]] TextEdit skip_marker_edit(std::string_view text, const RawEntry& entry);

// `citeforge autosync [--stdout] [--check] [-q|-v] [--mode MODE] FILE`.
struct AutosyncOptions {
  std::filesystem::path input_file;
  bool to_stdout = false;
  bool check = false;
  Verbosity verbosity = Verbosity::Normal;
  SyncMode mode = SyncMode::Override;
};

// Updates every entry of the file from the first configured source that
// finds a candidate, `num-concurrent-requests` entries at a time, reporting
// each outcome as it completes. With `check` only reports, and the status is
// 1 when an entry would be updated or found no match; otherwise the edited
// text replaces the file (through a temporary file, and only when some entry
// was updated) or goes to standard output, and the status is 0. A failing
// source never ends the run: the next one is asked. `online` says where the
// services and the cache are; the program passes the defaults.
[[nodiscard]] Result<int> run_autosync_command(const AutosyncOptions& options,
                                               const ConfigLayers& base, CommandIo io,
                                               net::OnlineSettings online = {});

}  // namespace citeforge::sync
