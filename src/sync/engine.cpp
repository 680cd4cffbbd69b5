/*
 * Searches the configured sources for metadata matching a bibliography entry, merges the chosen
 * record into the entry's text, and runs the `autosync` command over a whole file. Each source
 * reads its answers through `fetch_and_read`, and `first_candidate` walks the sources in
 * configured order. `merge_candidate` converts and normalises the record, optionally fills gaps
 * from the original entry, cleans repeated fields, and checks that the written text parses back as
 * one entry. `run_autosync_command` loads the file once into a shared `SyncBibliography`. It then
 * hands entries to worker threads through `sync_entries`, collects their outcomes on the calling
 * thread, and turns updated entries into text edits applied at the end.
 */
#include "sync/engine.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "base/utils.hpp"
#include "base/warning.hpp"
#include "check/rules/cleanup.hpp"
#include "check/rules/rules.hpp"
#include "io/bib_reader.hpp"
#include "io/biblatex.hpp"
#include "io/bibtex.hpp"
#include "model/doi.hpp"
#include "sync/doi_lookup.hpp"
#include "sync/normalize.hpp"
#include "sync/progress.hpp"
#include "sync/sources/crossref/crossref.hpp"
#include "sync/sources/dblp/dblp.hpp"
#include "sync/sources/openalex/openalex.hpp"
#include "sync/sources/pubmed/pubmed.hpp"
#include "sync/sources/utils.hpp"
#include "text/edit.hpp"

namespace citeforge::sync {
namespace {

// The request of a search source as the cache sees it.
net::CachedRequest cached_request(const net::OnlineClient& client, const SyncConfig& config,
                                  const SourceRequest& request) {
  return net::CachedRequest{.url = request_url(client.services, request),
                            .query = request.query,
                            .accept = std::nullopt,
                            .cache_ttl_s = config.cache_ttl_s,
                            .timeout_s = config.timeout_s};
}

// Fetches `request` and reads the answer with `read`. An answer that cannot
// be read is forgotten: a stored error page would otherwise be served again
// for the whole cache lifetime.
template <class Read>
auto fetch_and_read(const net::OnlineClient& client, const SyncConfig& config,
                    const SourceRequest& request, Read&& read)
    -> decltype(read(std::declval<const std::string&>())) {
  // A failed fetch is returned as is, and nothing is forgotten from the cache. Only an answer that
  // was fetched but fails `read` is dropped from the cache.
  const net::CachedRequest cached = cached_request(client, config, request);
  Result<std::string> body = net::cached_get(client, cached);
  if (!body) return std::unexpected(std::move(body.error()));
  auto result = read(*body);
  if (!result) net::cache_forget(client, cached);
  return result;
}

Result<CandidateList> crossref_candidates(const ResolvedEntry& entry,
                                          const net::OnlineClient& client,
                                          const SyncConfig& config) {
  Result<SourceRequest> request = crossref::search_request(entry);
  if (!request) return std::unexpected(std::move(request.error()));
  return fetch_and_read(client, config, *request, [&](const std::string& body) {
    return crossref::read_search_answer(entry, body, config.minimum_score);
  });
}

Result<CandidateList> dblp_candidates(const ResolvedEntry& entry, const net::OnlineClient& client,
                                      const SyncConfig& config) {
  return fetch_and_read(client, config, dblp::search_request(entry), [&](const std::string& body) {
    return dblp::read_search_answer(entry, body, config.minimum_score);
  });
}

Result<CandidateList> openalex_by_doi(std::string_view doi, MatchKind kind,
                                      const net::OnlineClient& client, const SyncConfig& config) {
  return fetch_and_read(client, config, openalex::doi_request(doi), [&](const std::string& body) {
    return openalex::read_doi_answer(body, kind);
  });
}

Result<CandidateList> openalex_candidates(const ResolvedEntry& entry,
                                          const net::OnlineClient& client,
                                          const SyncConfig& config) {
  // An entry that already has a DOI is looked up by that DOI directly, and the answer counts as a
  // DOI match.
  if (const std::optional<std::string> doi = entry_doi(entry)) {
    return openalex_by_doi(*doi, MatchKind::DoiMatch, client, config);
  }
  // Crossref's search finds DOIs for entries OpenAlex's title search misses;
  // its failure only means the title search has to do.
  if (Result<CandidateList> crossref = crossref_candidates(entry, client, config)) {
    // A DOI found through Crossref's search is a guess from the title, so the OpenAlex record it
    // leads to counts only as a title match.
    if (const std::optional<std::string> doi = openalex::doi_from_crossref(*crossref)) {
      return openalex_by_doi(*doi, MatchKind::TitleMatch, client, config);
    }
  }
  Result<SourceRequest> request = openalex::title_request(entry);
  if (!request) return std::unexpected(std::move(request.error()));
  return fetch_and_read(client, config, *request, [&](const std::string& body) {
    return openalex::read_title_answer(entry, body);
  });
}

Result<CandidateList> pubmed_candidates(const ResolvedEntry& entry, const net::OnlineClient& client,
                                        const SyncConfig& config) {
  // PubMed takes two requests: a search that yields at most one id, then a summary of that id.
  Result<std::optional<std::string>> id =
      fetch_and_read(client, config, pubmed::search_request(entry),
                     [](const std::string& body) { return pubmed::read_search_answer(body); });
  if (!id) return std::unexpected(std::move(id.error()));
  // A search with no hit is an empty candidate list, not an error, so `first_candidate` moves on
  // to the next source.
  if (!*id) return CandidateList{};
  return fetch_and_read(client, config, pubmed::summary_request(**id),
                        [](const std::string& body) { return pubmed::read_summary_answer(body); });
}

Result<CandidateList> doi_candidates(const ResolvedEntry& entry, const net::OnlineClient& client,
                                     const SyncConfig& config) {
  const std::optional<std::string> doi = entry_doi(entry);
  if (!doi) return fail("entry has no DOI");
  Result<MetadataRecord> record = fetch_doi_metadata(client, *doi, config);
  if (!record) return std::unexpected(std::move(record.error()));
  // The resolver's answer always yields exactly one candidate, marked as a DOI match.
  return CandidateList{Candidate{std::move(*record), MatchKind::DoiMatch}};
}

}  // namespace

std::string_view source_display_name(SyncSource source) {
  switch (source) {
    case SyncSource::Crossref:
      return "Crossref";
    case SyncSource::Dblp:
      return "dblp";
    case SyncSource::OpenAlex:
      return "OpenAlex";
    case SyncSource::Pubmed:
      return "PubMed";
    case SyncSource::Doi:
      // The DOI source is shown under the resolver's host name rather than a source name.
      return kDoiResolverHost;
  }
  // Reached only for a value outside the enumerators.
  return "?";
}

Result<CandidateList> fetch_candidates(SyncSource source, const ResolvedEntry& entry,
                                       const net::OnlineClient& client, const SyncConfig& config) {
  switch (source) {
    case SyncSource::Crossref:
      return crossref_candidates(entry, client, config);
    case SyncSource::Dblp:
      return dblp_candidates(entry, client, config);
    case SyncSource::OpenAlex:
      return openalex_candidates(entry, client, config);
    case SyncSource::Pubmed:
      return pubmed_candidates(entry, client, config);
    case SyncSource::Doi:
      return doi_candidates(entry, client, config);
  }
  return fail("unknown source");
}

// Sources are tried in the order of `config.sources`. A failing source and one with no candidates
// are treated alike and skipped. For example, with sources [Crossref, Dblp], a network error at
// Crossref falls through to dblp. Only the front candidate of the first non-empty list is taken,
// and nothing is returned when every source fails or comes back empty.
std::optional<SourcedCandidate> first_candidate(const ResolvedEntry& entry,
                                                const net::OnlineClient& client,
                                                const SyncConfig& config) {
  for (const SyncSource source : config.sources) {
    Result<CandidateList> candidates = fetch_candidates(source, entry, client, config);
    if (!candidates || candidates->empty()) continue;
    return SourcedCandidate{std::move(candidates->front().record), source};
  }
  return std::nullopt;
}

namespace {

void remove_fields(GenericEntry& entry, FieldKind kind) {
  // Removes every field of that kind, not just the first one.
  std::erase_if(entry.fields, [&](const auto& field) { return field.first.kind == kind; });
}

// The candidate's fields, then the original's that the candidate lacks; a
// candidate's date replaces every date, year and month of the original.
void merge_into(GenericEntry& candidate, GenericEntry original) {
  const bool dated = candidate.date.has_value();
  // `own` fixes the candidate's field count before anything is appended. The original's fields are
  // therefore checked only against the candidate's own fields, not against each other. For
  // example, a candidate with title and doi and an original with title and note yield the
  // candidate's title, doi, then note.
  const std::size_t own = candidate.fields.size();
  for (auto& field : original.fields) {
    // A dated candidate drops the original's date, year and month even when the candidate has no
    // year or month field of its own. Otherwise the result could mix two dates.
    if (dated && (field.first.kind == FieldKind::DatePublished ||
                  field.first.kind == FieldKind::Year || field.first.kind == FieldKind::Month)) {
      continue;
    }
    const bool taken = std::any_of(candidate.fields.begin(), candidate.fields.begin() + own,
                                   [&](const auto& mine) { return mine.first == field.first; });
    if (!taken) candidate.fields.push_back(std::move(field));
  }
  if (candidate.authors.empty()) candidate.authors = std::move(original.authors);
  if (candidate.editors.empty()) candidate.editors = std::move(original.editors);
  if (!candidate.date) candidate.date = std::move(original.date);
  // The original's type is taken only when the candidate has neither a known entry type nor a type
  // name, and then both are taken together.
  if (!candidate.entry_type && !candidate.type_name) {
    candidate.entry_type = original.entry_type;
    candidate.type_name = std::move(original.type_name);
  }
}

}  // namespace

void clean_merged_fields(GenericEntry& entry, Dialect dialect, const check::OnlineAccess* online) {
  // In BibLaTeX an article number has a field of its own.
  if (dialect == Dialect::BibLaTeX) {
    // Only the first pages field is examined.
    const auto pages = std::ranges::find_if(
        entry.fields, [](const auto& field) { return field.first.kind == FieldKind::Pages; });
    if (pages != entry.fields.end()) {
      switch (check::article_number_test(pages->second, entry.field(FieldKind::Eid))) {
        case check::ArticleNumber::WithoutEid:
          // The pages value is an article number and no eid exists, so the field is renamed to
          // eid, keeping its value.
          pages->first = FieldKind::Eid;
          break;
        case check::ArticleNumber::EqualsEid:
          // The eid already holds the same number, so the pages field is dropped.
          entry.fields.erase(pages);
          break;
        case check::ArticleNumber::NotArticleNumber:
        case check::ArticleNumber::DiffersFromEid:
          break;
      }
    }
  }

  // A chapter that only repeats the title or the book's title says nothing.
  if (const std::optional<std::string_view> chapter = entry.field(FieldKind::Chapter)) {
    const std::string key = check::title_key(*chapter);
    const auto repeats = [&](FieldKind kind) {
      const std::optional<std::string_view> text = entry.field(kind);
      // An empty key never counts as a repeat. Without this guard, a chapter of only punctuation
      // would match any title that also reduces to an empty key.
      return !key.empty() && text && check::title_key(*text) == key;
    };
    if (repeats(FieldKind::Title) || repeats(FieldKind::BookTitle)) {
      remove_fields(entry, FieldKind::Chapter);
    }
  }

  // A URL that is the resolver address of the entry's own DOI, or the page
  // that DOI leads to, repeats it.
  const std::optional<std::string_view> doi = entry.field(FieldKind::Doi);
  const std::optional<std::string_view> url = entry.field(FieldKind::Url);
  if (!doi || !url) return;
  std::string url_doi;
  // The cheap textual test comes first: the URL must fully match the DOI URL pattern, and its
  // second capture group, normalised, must equal the entry's normalised DOI.
  if (may_be_doi_url(*url) &&
      RE2::FullMatch(re2::StringPiece(url->data(), url->size()), doi_url_regex(), nullptr,
                     &url_doi) &&
      normalize_doi(url_doi) == normalize_doi(*doi)) {
    remove_fields(entry, FieldKind::Url);
    return;
  }
  // Without online access only the textual test applies, so a landing-page URL is kept.
  if (online == nullptr) return;
  // A failed lookup proves nothing: the URL stays.
  const Result<std::string> target =
      check::final_url(*online, check::resolver_url(online->client.services, *doi));
  if (target && check::same_url(*target, *url)) remove_fields(entry, FieldKind::Url);
}

Result<std::string> merge_candidate(const GenericEntry& original, const MetadataRecord& record,
                                    const MergeSettings& settings) {
  const bool biblatex = settings.dialect == Dialect::BibLaTeX;
  // The record becomes the new entry, and only the citation key is carried over from the original.
  // In any mode other than Merge, nothing else of the original survives.
  GenericEntry entry = record_to_generic_entry(record);
  entry.key = original.key;
  normalize_entry(entry, settings.lint, biblatex);
  if (settings.mode == SyncMode::Merge) {
    GenericEntry kept = original;
    // The original is normalised with the same settings before merging, so that equal fields
    // compare by the same field keys.
    normalize_entry(kept, settings.lint, biblatex);
    merge_into(entry, std::move(kept));
  }
  // Cleaning runs after the merge, so fields brought in from the original are cleaned too.
  clean_merged_fields(entry, settings.dialect, settings.online);

  const std::string written =
      biblatex ? write_biblatex(entry, settings.format) : write_bibtex(entry, settings.format);
  // The writers escape what they write; a text that does not read back as
  // one entry would damage the file it is put into.
  Result<RawBibliography> reread = parse_raw(written);
  if (!reread) return std::unexpected(std::move(reread.error()));
  // A parse that succeeds but finds zero or several entries fails as well, with the count in the
  // message.
  if (reread->entries.size() != 1) {
    return fail(fmt::format("the written entry reads back as {} entries", reread->entries.size()));
  }
  return check::clean_written_entries(written, settings.dialect);
}

namespace {

// What became of one entry of an `autosync` run.
struct EntryOutcome {
  enum class Kind : std::uint8_t { Updated, Skipped, NoMatch };
  // Index into the file's entries. Outcomes arrive in completion order, so this is how they are
  // matched back to their entries.
  std::size_t index = 0;
  Kind kind = Kind::NoMatch;
  std::string text;  // Updated: the entry's new text
  SyncSource source = SyncSource::Doi;
  // Unset for the ordinary no-match case, where no source gave a candidate.
  std::optional<Error> merge_error;  // NoMatch because the candidate could not be written
};

// What the pipelines of one run share, read-only.
struct AutosyncRun {
  // Every member is a reference or a value, read-only for the whole run. Worker threads share it
  // without locking.
  const RawBibliography& raw;
  const ResolvedBibliography& resolved;
  const std::vector<GenericEntry>& originals;  // merge mode only; by entry index
  const net::OnlineClient& client;
  const CFConfig& config;
  SyncMode mode;
  Dialect dialect;
};

// Works out one entry's outcome. Skipped entries make no request. An entry no source matches
// returns the default outcome, which is NoMatch without a merge error.
EntryOutcome sync_entry(const AutosyncRun& run, std::size_t index) {
  EntryOutcome outcome;
  outcome.index = index;
  const RawEntry& raw = run.raw.entries[index];
  if (is_skipped(raw)) {
    outcome.kind = EntryOutcome::Kind::Skipped;
    return outcome;
  }
  std::optional<SourcedCandidate> candidate =
      first_candidate(run.resolved.entries[index], run.client, run.config.sync);
  if (!candidate) return outcome;
  GenericEntry keyed_only;
  keyed_only.key = std::string(raw.key);
  // In Merge mode the pre-read original is used. Otherwise an entry with only the key stands in,
  // so just the key survives.
  const GenericEntry& original = run.mode == SyncMode::Merge ? run.originals[index] : keyed_only;
  // A local built per entry. `merge_candidate` gets its address and uses it only during the call.
  const check::OnlineAccess online{run.client, std::chrono::seconds(run.config.sync.timeout_s)};
  Result<std::string> text = merge_candidate(
      original, candidate->record,
      {run.mode, run.dialect, run.config.lint, run.config.format, &online});
  if (!text) {
    outcome.merge_error = std::move(text.error());
    return outcome;
  }
  outcome.kind = EntryOutcome::Kind::Updated;
  outcome.text = std::move(*text);
  outcome.source = candidate->source;
  return outcome;
}

// Runs `sync_entry` for every entry on `workers` threads, entries started in
// file order, and hands each outcome to `handle` on the calling thread as
// soon as it is ready.
template <class Handle>
void sync_entries(const AutosyncRun& run, std::size_t workers, Handle&& handle) {
  // Each worker takes the next index from the atomic counter until it passes `total`, so entries
  // start in file order but may finish in any order. The calling thread waits for exactly `total`
  // outcomes and runs `handle` on each without holding the lock, so `handle` needs no locking of
  // its own. Leaving the block joins the `jthread`s. With zero entries the workers find nothing to
  // take and the loop never waits.
  const std::size_t total = run.raw.entries.size();
  std::atomic<std::size_t> next{0};
  std::mutex mutex;
  std::condition_variable ready;
  std::deque<EntryOutcome> done;
  {
    std::vector<std::jthread> threads;
    threads.reserve(workers);
    for (std::size_t w = 0; w < workers; ++w) {
      threads.emplace_back([&] {
        // The counter may go past `total` as each worker takes one last index. That index fails
        // the test and ends the worker.
        for (std::size_t index = next++; index < total; index = next++) {
          EntryOutcome outcome = sync_entry(run, index);
          const std::lock_guard lock(mutex);
          done.push_back(std::move(outcome));
          ready.notify_one();
        }
      });
    }
    for (std::size_t handled = 0; handled < total; ++handled) {
      std::unique_lock lock(mutex);
      // The predicate guards against spurious wake-ups and against a notification sent before this
      // thread started waiting.
      ready.wait(lock, [&] { return !done.empty(); });
      EntryOutcome outcome = std::move(done.front());
      done.pop_front();
      lock.unlock();
      handle(std::move(outcome));
    }
  }
}

// "1 entry" / "2 entries", "1 entry has" / "2 entries have".
std::string entries_count(std::size_t n) {
  // For example, n = 1 gives "1 entry", and n = 3 gives "3 entries".
  return fmt::format("{} entr{}", n, n == 1 ? "y" : "ies");
}
std::string entries_have(std::size_t n) {
  return fmt::format("{} entr{}", n, n == 1 ? "y has" : "ies have");
}

}  // namespace

// The text is moved into the shared object before it is parsed, so the configuration, raw parse
// and resolution are all built from the text that object owns. The file's own settings are read
// first, and any failure stops the load and returns that error.
Result<std::shared_ptr<const SyncBibliography>> load_sync_bibliography(std::string text,
                                                                       Dialect dialect,
                                                                       const ConfigLayers& base) {
  auto file = std::make_shared<SyncBibliography>();
  file->text = std::move(text);
  file->dialect = dialect;
  Result<CFConfig> config = file_config(base, file->text);
  if (!config) return std::unexpected(std::move(config.error()));
  file->config = std::move(*config);
  Result<RawBibliography> raw = parse_raw(file->text);
  if (!raw) return std::unexpected(std::move(raw.error()));
  file->raw = std::move(*raw);
  Result<ResolvedBibliography> resolved = resolve(file->text, file->raw);
  if (!resolved) return std::unexpected(std::move(resolved.error()));
  file->resolved = std::move(*resolved);
  return file;
}

TextEdit skip_marker_edit(std::string_view text, const RawEntry& entry) {
  // The span ends just past the closing brace; the marker goes before it.
  const std::size_t brace = entry.span.end - 1;
  const std::string_view before =
      trim_unicode_end(text.substr(entry.span.start, brace - entry.span.start));
  // For example, an entry ending in "title = {X}\n}" trims to "...{X}", which has no trailing
  // comma. It then gets ",\n  citeforge-skip = {true},\n" inserted before the brace. A body
  // already ending in a comma gets no second comma.
  std::string marker = before.ends_with(',') ? "" : ",\n";
  marker += "  citeforge-skip = {true},\n";
  return {brace, brace, std::move(marker)};
}

Result<int> run_autosync_command(const AutosyncOptions& options, const ConfigLayers& base,
                                 CommandIo io, net::OnlineSettings online) {
  Result<std::string> read = read_bib_file(options.input_file);
  if (!read) return std::unexpected(std::move(read.error()));
  Result<std::shared_ptr<const SyncBibliography>> loaded =
      load_sync_bibliography(std::move(*read), dialect_of_path(options.input_file), base);
  if (!loaded) return std::unexpected(std::move(loaded.error()));
  // Plain pointers into the loaded object. `loaded` keeps it alive until the command returns.
  const std::string* text = &(*loaded)->text;
  const CFConfig* config = &(*loaded)->config;
  const Dialect dialect = (*loaded)->dialect;
  const RawBibliography* raw = &(*loaded)->raw;
  const ResolvedBibliography* resolved = &(*loaded)->resolved;
  Result<net::OnlineClient> client = net::open_online_client(std::move(online));
  if (!client) return std::unexpected(std::move(client.error()));

  // The originals are read here, on one thread, because reading reports
  // unknown entry types once per run.
  std::vector<GenericEntry> originals;
  if (options.mode == SyncMode::Merge) {
    BibReadState state{.dialect = dialect, .reported_types = {}};
    originals.reserve(raw->entries.size());
    for (const RawEntry& entry : raw->entries) {
      // Skipped entries get an empty placeholder, so `originals` stays indexed like
      // `raw->entries`.
      originals.push_back(is_skipped(entry) ? GenericEntry{} : generic_from_raw(entry, state));
    }
  }

  const AutosyncRun run{*raw, *resolved, originals, *client, *config, options.mode, dialect};
  const bool verbose = options.verbosity == Verbosity::Verbose;
  std::vector<TextEdit> edits;
  std::size_t updated = 0;
  std::size_t no_match = 0;
  // At least one and at most one per entry. For example, 0 allowed requests gives 1 worker, 8
  // allowed with 3 entries gives 3, and an empty file gives 1.
  const std::size_t workers =
      std::min<std::size_t>(std::max<std::uint64_t>(config->sync.num_concurrent_requests, 1),
                            std::max<std::size_t>(raw->entries.size(), 1));
  std::optional<ProgressBar> progress;
  if (options.verbosity != Verbosity::Quiet) {
    // The bar is drawn at the terminal's width only on a terminal. Otherwise a width of 0 is
    // passed.
    progress.emplace(io.err, raw->entries.size(), io.stderr_is_terminal,
                     io.stderr_is_terminal ? terminal_width() : 0);
  }
  std::size_t handled = 0;
  // Report lines go to standard output, which may share the terminal with
  // the progress line: that is taken off first.
  const auto report = [&]() -> std::ostream& {
    if (progress) progress->clear();
    return io.out;
  };
  sync_entries(run, workers, [&](EntryOutcome outcome) {
    const RawEntry& entry = raw->entries[outcome.index];
    switch (outcome.kind) {
      case EntryOutcome::Kind::Skipped:
        if (verbose) report() << entry.key << ": skipped (citeforge-skip)\n";
        break;
      case EntryOutcome::Kind::NoMatch:
        // A candidate that could not be written draws a warning and is still counted and reported
        // as no match.
        if (outcome.merge_error) {
          emit_warning(fmt::format("Warning: failed to serialize entry `{}`: {}\n", entry.key,
                                   outcome.merge_error->message));
        }
        ++no_match;
        if (options.check || verbose) report() << entry.key << ": no match found\n";
        break;
      case EntryOutcome::Kind::Updated:
        ++updated;
        if (options.check) {
          report() << entry.key << ": would update (via " << source_display_name(outcome.source)
                   << ")\n";
        } else if (verbose) {
          report() << entry.key << ": updated (via " << source_display_name(outcome.source)
                   << ")\n";
        }
        // The edit replaces the whole entry span with the new text. In check mode it is collected
        // but never applied.
        edits.push_back({entry.span.start, entry.span.end, std::move(outcome.text)});
        break;
    }
    if (progress) {
      // On a terminal, report lines on standard output are flushed before the progress line on
      // standard error is redrawn, so the two do not interleave.
      if (io.stderr_is_terminal) io.out.flush();
      progress->update(++handled);
    }
  });
  if (progress) progress->finish();

  if (options.check) {
    const std::string file = options.input_file.string();
    if (updated > 0) io.out << file << ": would update " << entries_count(updated) << "\n";
    if (no_match > 0) io.out << file << ": " << entries_have(no_match) << " no match\n";
    // Check mode writes nothing back. It exits with 1 when any entry would change or found no
    // match, else with 0.
    return updated > 0 || no_match > 0 ? 1 : 0;
  }
  if (options.to_stdout) {
    // With output to standard output, the whole text is printed even when there are no edits. The
    // input file is left untouched.
    std::expected<std::string, EditError> result = apply_edits_to_string(*text, edits);
    if (!result) return fail(std::string(edit_error_message(result.error())));
    io.out << *result;
    return 0;
  }
  // Nothing updated leaves the file as it is, not even rewritten.
  if (edits.empty()) return 0;
  // The edits are applied to the text as it was read, and `apply_edits_to_file` writes the result
  // to the input file.
  Result<void> written = apply_edits_to_file(options.input_file, *text, edits);
  if (!written) return std::unexpected(std::move(written.error()));
  return 0;
}

}  // namespace citeforge::sync
