#include "sync/engine.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "io/bib_reader.hpp"
#include "net/fake_service.hpp"
#include "sync/progress.hpp"
#include "sync/sources/source_test_support.hpp"
#include "test_support.hpp"

namespace citeforge::sync {
namespace {

using citeforge::testing::FakeReply;
using citeforge::testing::FakeService;
using citeforge::testing::SeenRequest;
using citeforge::testing::TempDir;
using testing::BibEntry;
using testing::kRecordedAnswers;
using testing::recorded_answer;

// A service answering each request by the first path prefix of `replies`
// that its target starts with; 404 for anything else.
std::unique_ptr<FakeService> service_with(std::vector<std::pair<std::string, FakeReply>> replies) {
  return std::make_unique<FakeService>([replies = std::move(replies)](const SeenRequest& req) {
    for (const auto& [prefix, reply] : replies) {
      if (req.target.starts_with(prefix)) return reply;
    }
    FakeReply missing;
    missing.status = 404;
    return missing;
  });
}

FakeReply json_reply(std::string body) {
  FakeReply reply;
  reply.body = std::move(body);
  return reply;
}

// The five services of a run, each a fake that answers as the test says,
// and a client with a cache of its own pointed at them.
struct FakeOnline {
  std::unique_ptr<FakeService> crossref = service_with({});
  std::unique_ptr<FakeService> dblp = service_with({});
  std::unique_ptr<FakeService> openalex = service_with({});
  std::unique_ptr<FakeService> pubmed = service_with({});
  std::unique_ptr<FakeService> doi = service_with({});
  TempDir dir;

  [[nodiscard]] net::OnlineSettings settings() const {
    net::OnlineSettings settings;
    settings.services.crossref = crossref->base_url();
    settings.services.dblp = dblp->base_url();
    settings.services.openalex = openalex->base_url();
    settings.services.pubmed = pubmed->base_url();
    settings.services.doi_resolver = doi->base_url();
    settings.cache_dir = dir.path() / "cache";
    settings.wait = [](std::chrono::seconds) {};
    return settings;
  }
  [[nodiscard]] net::OnlineClient client() const {
    Result<net::OnlineClient> client = net::open_online_client(settings());
    if (!client) throw std::runtime_error(client.error().message);
    return std::move(*client);
  }
};

constexpr const char* kSingleCrossrefHitEntry =
    "@article{k, title = {Mapping the global state of invasive alien species: patterns of "
    "invasion and policy responses}}";

// OpenAlex asks by the entry's DOI alone; without one, by the DOI of a
// single Crossref candidate; and when Crossref is not sure, by title.
TEST(FetchCandidates, OpenAlexChoosesItsRequest) {
  CF_RECORDED_ANSWER(by_doi, "openalex",
                     "work-by-doi-conference-paper-10.1145_3448016.3452841.json");
  CF_RECORDED_ANSWER(by_title, "openalex",
                     "works-filter-title.search-augmenting-llms-chemistry-tools-2-results.json");
  CF_RECORDED_ANSWER(crossref, "crossref", "works-query-global-state-orcid-rows3.json");
  const SyncConfig config;
  struct Case {
    const char* bib;
    const char* openalex_target;  // prefix of the one OpenAlex request
    std::size_t crossref_requests;
    MatchKind kind;
    const char* title;
  };
  const Case cases[] = {
      {"@article{k, doi = {10.1145/3448016.3452841}, title = {Vector quotient filters}}",
       "/works?filter=doi%3A10.1145%2F3448016.3452841&per-page=1", 0, MatchKind::DoiMatch,
       "Vector Quotient Filters"},
      {kSingleCrossrefHitEntry, "/works?filter=doi%3A10.1111%2Fgeb.12517&per-page=1", 1,
       MatchKind::TitleMatch, "Vector Quotient Filters"},
      {"@article{k, title = {Augmenting large language models with chemistry tools}}",
       "/works?filter=title.search%3AAugmenting+large+language+models+with+chemistry+tools&per-"
       "page=2",
       1, MatchKind::TitleMatch, "Augmenting Large Language Models With Chemistry Tools"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bib);
    FakeOnline online;
    online.crossref = service_with({{"/works?", json_reply(crossref)}});
    // The recording is the work alone; a filter answer lists it.
    online.openalex =
        service_with({{"/works?filter=doi", json_reply(R"({"results": [)" + by_doi + "]}")},
                      {"/works?filter=title", json_reply(by_title)}});
    const BibEntry bib(c.bib);
    const auto candidates =
        fetch_candidates(SyncSource::OpenAlex, bib.entry(), online.client(), config);
    ASSERT_TRUE(candidates.has_value()) << candidates.error().message;
    ASSERT_EQ(candidates->size(), 1u);
    EXPECT_EQ((*candidates)[0].match, c.kind);
    EXPECT_EQ((*candidates)[0].record.title, c.title);
    EXPECT_EQ(online.crossref->request_count(), c.crossref_requests);
    const auto seen = online.openalex->requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(seen[0].target.starts_with(c.openalex_target)) << seen[0].target;
  }
}

// PubMed searches, then asks for the summary of the first identifier; a
// search without hits makes no second request.
TEST(FetchCandidates, PubmedSearchesThenSummarises) {
  CF_RECORDED_ANSWER(search, "pubmed", "esearch-pubmed-author-ydenberg-2015.json");
  CF_RECORDED_ANSWER(summary, "pubmed",
                     "esummary-classic-pubmed-11850928-11482001-recorded-2026.xml");
  FakeOnline online;
  FakeReply xml = json_reply(summary);
  xml.content_type = "text/xml";
  online.pubmed = service_with({{"/entrez/eutils/esearch.fcgi?", json_reply(search)},
                                {"/entrez/eutils/esummary.fcgi?", xml}});
  const BibEntry bib("@article{k, author = {Ydenberg, C. A.}}");
  const auto candidates = fetch_candidates(SyncSource::Pubmed, bib.entry(), online.client(), {});
  ASSERT_TRUE(candidates.has_value()) << candidates.error().message;
  ASSERT_EQ(candidates->size(), 1u);
  EXPECT_EQ((*candidates)[0].match, MatchKind::TitleMatch);
  EXPECT_EQ((*candidates)[0].record.title,
            "Zirconium granuloma following treatment of rhus dermatitis.");
  const auto seen = online.pubmed->requests();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].target,
            "/entrez/eutils/esearch.fcgi?db=pubmed&retmode=json&retmax=1&term=Ydenberg");
  EXPECT_EQ(seen[1].target, "/entrez/eutils/esummary.fcgi?db=pubmed&id=26147656");

  FakeOnline empty;
  empty.pubmed = service_with({{"/entrez/eutils/esearch.fcgi?",
                                json_reply(R"({"esearchresult": {"count": "0", "retmax": "0",
                                   "retstart": "0", "idlist": []}})")}});
  const auto none = fetch_candidates(SyncSource::Pubmed, bib.entry(), empty.client(), {});
  ASSERT_TRUE(none.has_value()) << none.error().message;
  EXPECT_TRUE(none->empty());
  EXPECT_EQ(empty.pubmed->request_count(), 1u);
}

// DBLP and Crossref search with the configured minimum score; the DOI source
// needs the entry's DOI.
TEST(FetchCandidates, SearchesAndDoiLookup) {
  CF_RECORDED_ANSWER(dblp, "dblp", "publ-search-test-h1-2025-authors-with-pid.json");
  CF_RECORDED_ANSWER(csl, "doi-csl-json",
                     "crossref-2026-journal-article-10.1126_science.169.3946.635.json");
  FakeOnline online;
  online.dblp = service_with({{"/search/publ/api?", json_reply(dblp)}});
  online.doi = service_with({{"/10.1126/science.169.3946.635", json_reply(csl)}});
  const net::OnlineClient client = online.client();
  const BibEntry paper(
      "@inproceedings{k, title = {A Test Cost Reduction Method by Test Response and Test Vector "
      "Overlapping for Full-Scan Test Architecture}}");
  const auto hits = fetch_candidates(SyncSource::Dblp, paper.entry(), client, {});
  ASSERT_TRUE(hits.has_value()) << hits.error().message;
  ASSERT_EQ(hits->size(), 1u);
  EXPECT_EQ((*hits)[0].match, MatchKind::TitleMatch);
  SyncConfig strict;
  strict.minimum_score = 1e9;
  const auto filtered = fetch_candidates(SyncSource::Dblp, paper.entry(), client, strict);
  ASSERT_TRUE(filtered.has_value()) << filtered.error().message;
  EXPECT_TRUE(filtered->empty());

  const auto no_doi = fetch_candidates(SyncSource::Doi, paper.entry(), client, {});
  ASSERT_FALSE(no_doi.has_value());
  EXPECT_EQ(no_doi.error().message, "entry has no DOI");
  const BibEntry with_doi("@article{k, doi = {10.1126/science.169.3946.635}}");
  const auto record = fetch_candidates(SyncSource::Doi, with_doi.entry(), client, {});
  ASSERT_TRUE(record.has_value()) << record.error().message;
  ASSERT_EQ(record->size(), 1u);
  EXPECT_EQ((*record)[0].match, MatchKind::DoiMatch);
  EXPECT_EQ((*record)[0].record.doi, "10.1126/science.169.3946.635");
}

// A source that answers garbage fails, and its answer is not kept: the next
// lookup asks the service again.
TEST(FetchCandidates, UnreadableAnswerFailsAndIsNotCached) {
  FakeOnline online;
  online.crossref = service_with({{"/works?", json_reply("<html>busy</html>")}});
  const net::OnlineClient client = online.client();
  const BibEntry bib("@article{k, title = {Anything}}");
  for (int round = 0; round < 2; ++round) {
    EXPECT_FALSE(fetch_candidates(SyncSource::Crossref, bib.entry(), client, {}).has_value());
  }
  EXPECT_EQ(online.crossref->request_count(), 2u);
}

// The first source fails (an error status), the second returns an ambiguous
// list: its top-ranked record is taken, with that source.
TEST(FirstCandidate, PassesFailingSourcesAndTakesTheTopRecord) {
  CF_RECORDED_ANSWER(crossref, "crossref", "works-query-global-state-orcid-rows3.json");
  FakeOnline online;
  FakeReply broken;
  broken.status = 500;
  online.dblp = service_with({{"/", broken}});
  online.crossref = service_with({{"/works?", json_reply(crossref)}});
  SyncConfig config;
  config.sources = {SyncSource::Doi, SyncSource::Dblp, SyncSource::Crossref};
  const BibEntry bib("@article{k, title = {Something else entirely}}");
  const auto chosen = first_candidate(bib.entry(), online.client(), config);
  ASSERT_TRUE(chosen.has_value());
  EXPECT_EQ(chosen->source, SyncSource::Crossref);
  EXPECT_EQ(chosen->record.doi, "10.1111/geb.12517");
  EXPECT_EQ(online.dblp->request_count(), 1u);

  config.sources = {SyncSource::Doi, SyncSource::Dblp};
  EXPECT_FALSE(first_candidate(bib.entry(), online.client(), config).has_value());
}

}  // namespace
}  // namespace citeforge::sync

namespace citeforge::sync {
namespace {

// The entry model of the first entry of `bib`, read in `dialect`.
GenericEntry original_of(const std::string& bib, Dialect dialect = Dialect::BibTeX) {
  Result<RawBibliography> raw = parse_raw(bib);
  if (!raw || raw->entries.empty()) throw std::runtime_error("no entry in test text");
  BibReadState state{.dialect = dialect, .reported_types = {}};
  return generic_from_raw(raw->entries[0], state);
}

MetadataRecord fetched_article() {
  MetadataRecord record;
  record.title = "Fish &amp; Chips";
  record.authors = {PersonName{"Doe", "Jane", std::nullopt}};
  record.journal_title = "Journal of Food";
  record.date = PartialDate{"2020", std::nullopt, std::nullopt};
  record.entry_type = EntryType::Article;
  return record;
}

// Merging keeps what only the original has, except its date when the
// candidate has one; overriding keeps only the key. Both write one clean
// entry: the entity decoded once and the ampersand escaped.
TEST(MergeCandidate, MergeKeepsTheOriginalsFieldsOverrideDropsThem) {
  const GenericEntry original = original_of(
      "@article{smith2020, title = {Old title}, note = {Keep me}, year = 1999, month = jan}");
  const LintConfig lint;
  const FormatConfig format;
  const auto merged = merge_candidate(original, fetched_article(),
                                      {SyncMode::Merge, Dialect::BibTeX, lint, format});
  ASSERT_TRUE(merged.has_value()) << merged.error().message;
  EXPECT_TRUE(merged->starts_with("@article{smith2020,")) << *merged;
  EXPECT_NE(merged->find("Keep me"), std::string::npos) << *merged;
  EXPECT_NE(merged->find("2020"), std::string::npos) << *merged;
  EXPECT_EQ(merged->find("1999"), std::string::npos) << *merged;
  EXPECT_EQ(merged->find("month"), std::string::npos) << *merged;
  EXPECT_EQ(merged->find("Old title"), std::string::npos) << *merged;
  EXPECT_NE(merged->find("Fish \\& Chips"), std::string::npos) << *merged;
  EXPECT_EQ(merged->find("&amp;"), std::string::npos) << *merged;

  const auto overridden = merge_candidate(original, fetched_article(),
                                          {SyncMode::Override, Dialect::BibTeX, lint, format});
  ASSERT_TRUE(overridden.has_value()) << overridden.error().message;
  EXPECT_TRUE(overridden->starts_with("@article{smith2020,")) << *overridden;
  EXPECT_EQ(overridden->find("Keep me"), std::string::npos) << *overridden;
  EXPECT_NE(overridden->find("Fish \\& Chips"), std::string::npos) << *overridden;
}

// Five digits and more in pages are an article number: in a BibLaTeX file
// they move to eid (or go when eid says the same); a BibTeX file keeps them.
TEST(MergeCandidate, ArticleNumberBecomesEidInBiblatexOnly) {
  struct Case {
    Dialect dialect;
    const char* pages;
    const char* eid;  // nullptr: none
    bool pages_kept;
    bool eid_written;
  };
  const Case cases[] = {
      {Dialect::BibLaTeX, "12345", nullptr, false, true},
      {Dialect::BibLaTeX, "12345", "12345", false, true},
      {Dialect::BibLaTeX, "12345", "999", true, true},
      {Dialect::BibLaTeX, "1234", nullptr, true, false},
      {Dialect::BibTeX, "12345", nullptr, true, false},
  };
  const LintConfig lint;
  const FormatConfig format;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.pages) + (c.dialect == Dialect::BibLaTeX ? " biblatex" : " bibtex"));
    MetadataRecord record = fetched_article();
    record.pages = c.pages;
    if (c.eid) record.eid = c.eid;
    const auto text = merge_candidate(original_of("@article{k, title = {T}}", c.dialect), record,
                                      {SyncMode::Override, c.dialect, lint, format});
    ASSERT_TRUE(text.has_value()) << text.error().message;
    EXPECT_EQ(text->find("pages") != std::string::npos, c.pages_kept) << *text;
    EXPECT_EQ(text->find("eid") != std::string::npos, c.eid_written) << *text;
    EXPECT_NE(text->find(c.pages), std::string::npos) << *text;
  }
}

// A chapter repeating the title goes, and so does a URL that is the
// resolver address of the entry's DOI; other chapters and URLs stay.
TEST(MergeCandidate, DropsRepeatedChapterAndDoiUrl) {
  struct Case {
    const char* chapter;
    const char* url;
    bool chapter_kept;
    bool url_kept;
  };
  const Case cases[] = {
      {"Fish & chips!", "https://doi.org/10.1000/ABC", false, false},
      {"Chapter 3", "http://dx.doi.org/10.1000/abc", true, false},
      {"Chapter 3", "https://doi.org/10.1000/abcd", true, true},
      {"Chapter 3", "https://example.org/10.1000/abc", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.chapter) + " " + c.url);
    GenericEntry entry;
    entry.fields = {{FieldKind::Title, "Fish & Chips"},
                    {FieldKind::Chapter, c.chapter},
                    {FieldKind::Url, c.url},
                    {FieldKind::Doi, "10.1000/abc"}};
    clean_merged_fields(entry, Dialect::BibTeX);
    EXPECT_EQ(entry.field(FieldKind::Chapter).has_value(), c.chapter_kept);
    EXPECT_EQ(entry.field(FieldKind::Url).has_value(), c.url_kept);
  }
}

}  // namespace
}  // namespace citeforge::sync

namespace citeforge::sync {
namespace {

using ::citeforge::testing::kScienceDoi;

struct RunResult {
  int status = -1;
  std::string out;
  std::string err;
};

// `autosync` on `file` with the settings of `sync_toml` (a [sync] table).
RunResult autosync_with(const FakeOnline& online, const std::filesystem::path& file,
                        AutosyncOptions options, const std::string& sync_toml) {
  options.input_file = file;
  ConfigLayers base;
  base.layers.push_back({"test", std::nullopt, sync_toml});
  std::istringstream in;
  std::ostringstream out, err;
  Result<int> status =
      run_autosync_command(options, base, CommandIo{in, out, err}, online.settings());
  RunResult run;
  run.status = status ? *status : -1;
  run.out = out.str();
  run.err = status ? err.str() : status.error().message;
  return run;
}

// `autosync` on `file` with the DOI source, then Crossref, `concurrent`
// entries at a time.
RunResult autosync(const FakeOnline& online, const std::filesystem::path& file,
                   AutosyncOptions options, int concurrent = 1) {
  return autosync_with(
      online, file, options,
      fmt::format("[sync]\nsources = [\"Doi\", \"Crossref\"]\nnum-concurrent-requests = {}\n",
                  concurrent));
}

// A resolver that knows one DOI; Crossref answers nothing usable.
void serve_science_only(FakeOnline& online, const std::string& csl) {
  online.doi = service_with({{std::string("/") + kScienceDoi, json_reply(csl)}});
  FakeReply broken;
  broken.status = 500;
  online.crossref = service_with({{"/", broken}});
}

std::string with_doi(const char* key) {
  return fmt::format("@article{{{}, doi = {{{}}}, title = {{x}}}}\n", key, kScienceDoi);
}

// --check reports each entry and sums up, singular and plural; skip markers
// are honoured unless they say false; the file is not touched.
TEST(Autosync, CheckReportsAndSumsUp) {
  CF_RECORDED_ANSWER(csl, "doi-csl-json",
                     "crossref-2026-journal-article-10.1126_science.169.3946.635.json");
  FakeOnline online;
  serve_science_only(online, csl);
  struct Case {
    std::string bib;
    int status;
    const char* out;
  };
  const std::string no_doi = "@article{n, title = {Nothing to find}}\n";
  const std::string not_skipped =
      fmt::format("@article{{f, doi = {{{}}}, citeforge-skip = {{ FaLsE }}}}\n", kScienceDoi);
  const std::string skipped =
      fmt::format("@article{{s, doi = {{{}}}, citeforge-skip = {{}}}}\n", kScienceDoi);
  const Case cases[] = {
      {with_doi("a") + no_doi + not_skipped + skipped, 1,
       "a: would update (via doi.org)\nn: no match found\nf: would update (via doi.org)\n"
       "s: skipped (citeforge-skip)\n"
       "{file}: would update 2 entries\n{file}: 1 entry has no match\n"},
      {with_doi("a") + no_doi + "@misc{m, title = {Neither}}\n", 1,
       "a: would update (via doi.org)\nn: no match found\nm: no match found\n"
       "{file}: would update 1 entry\n{file}: 2 entries have no match\n"},
      {no_doi, 1, "n: no match found\n{file}: 1 entry has no match\n"},
      {skipped, 0, "s: skipped (citeforge-skip)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bib);
    const TempDir dir;
    const std::filesystem::path file = dir.path() / "refs.bib";
    write_text(file, c.bib);
    const RunResult run = autosync(online, file,
                                   {.input_file = {},
                                    .to_stdout = false,
                                    .check = true,
                                    .verbosity = Verbosity::Verbose,
                                    .mode = SyncMode::Override});
    EXPECT_EQ(run.status, c.status) << run.err;
    std::string expected = c.out;
    for (std::size_t at; (at = expected.find("{file}")) != std::string::npos;) {
      expected.replace(at, 6, file.string());
    }
    EXPECT_EQ(run.out, expected);
    EXPECT_EQ(read_text(file), c.bib);
  }
}

// Entries run several at a time; the updated ones are replaced in place and
// everything else, between and around them, stays byte for byte.
TEST(Autosync, ReplacesUpdatedEntriesOnly) {
  CF_RECORDED_ANSWER(csl, "doi-csl-json",
                     "crossref-2026-journal-article-10.1126_science.169.3946.635.json");
  FakeOnline online;
  serve_science_only(online, csl);
  const std::string head = "% my refs\n@string{x = {X}}\n\n";
  const std::string kept =
      "\n@misc{n,   title = x # {  odd   spacing}}\n\n"
      "@article{s, doi = {10.1126/science.169.3946.635}, citeforge-skip = {yes}}\n";
  const TempDir dir;
  const std::filesystem::path file = dir.path() / "refs.bib";
  write_text(file, head + with_doi("a") + kept + with_doi("b"));
  const RunResult run = autosync(online, file,
                                 {.input_file = {},
                                  .to_stdout = false,
                                  .check = false,
                                  .verbosity = Verbosity::Normal,
                                  .mode = SyncMode::Override},
                                 4);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "");
  // Away from a terminal, progress is one plain line at the end.
  EXPECT_TRUE(run.err.starts_with("4/4 (")) << run.err;
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  EXPECT_EQ(run.err.find('\x1b'), std::string::npos) << run.err;
  const std::string result = read_text(file);
  const std::size_t kept_at = result.find(kept);
  ASSERT_NE(kept_at, std::string::npos) << result;
  EXPECT_TRUE(result.starts_with(head + "@article{a,")) << result;
  EXPECT_TRUE(result.substr(kept_at + kept.size()).starts_with("@article{b,")) << result;
  EXPECT_EQ(result.find("title = {x}"), std::string::npos) << result;
  // Both updated entries carry the fetched title.
  const std::size_t first = result.find("{The Structure of Ordinary Water}");
  ASSERT_NE(first, std::string::npos) << result;
  EXPECT_NE(result.find("{The Structure of Ordinary Water}", first + 1), std::string::npos);
}

// Answers that cannot be used (an HTML page, an error status, a truncated
// body) end as "no match" and leave the file byte for byte, whatever the
// output; --stdout prints it unchanged.
TEST(Autosync, UnusableAnswersLeaveTheFileAlone) {
  CF_RECORDED_ANSWER(csl, "doi-csl-json",
                     "crossref-2026-journal-article-10.1126_science.169.3946.635.json");
  FakeReply html = json_reply("<html><body>Service unavailable</body></html>");
  html.content_type = "text/html";
  FakeReply truncated = json_reply(csl);
  truncated.cut_off = true;
  FakeReply broken;
  broken.status = 503;
  for (const FakeReply& reply : {html, truncated, broken}) {
    SCOPED_TRACE(reply.status);
    FakeOnline online;
    online.doi = service_with({{"/", reply}});
    online.crossref = service_with({{"/", html}});
    const TempDir dir;
    const std::filesystem::path file = dir.path() / "refs.bib";
    const std::string bib = with_doi("a") + "  trailing text\n" + with_doi("b");
    write_text(file, bib);
    const RunResult run = autosync(online, file,
                                   {.input_file = {},
                                    .to_stdout = false,
                                    .check = false,
                                    .verbosity = Verbosity::Verbose,
                                    .mode = SyncMode::Merge},
                                   2);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("a: no match found\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("b: no match found\n"), std::string::npos) << run.out;
    EXPECT_EQ(read_text(file), bib);
    const RunResult printed = autosync(online, file,
                                       {.input_file = {},
                                        .to_stdout = true,
                                        .check = false,
                                        .verbosity = Verbosity::Quiet,
                                        .mode = SyncMode::Merge});
    EXPECT_EQ(printed.status, 0) << printed.err;
    EXPECT_EQ(printed.out, bib);
    EXPECT_EQ(printed.err, "");  // --quiet hides the progress
    EXPECT_EQ(read_text(file), bib);
  }
}

}  // namespace
}  // namespace citeforge::sync

namespace citeforge::sync {
namespace {

// The bar fills the room the counts leave (one column spared, so that a
// terminal does not wrap), in proportion to the entries done.
TEST(ProgressBar, LineFillsTheWidth) {
  EXPECT_EQ(ProgressBar::line(5, 10, 2.0, 23), "[###----] 5/10 (2.0/s)");
  EXPECT_EQ(ProgressBar::line(10, 10, 12.25, 25), "[#######] 10/10 (12.2/s)");
  EXPECT_EQ(ProgressBar::line(0, 0, 0.0, 17), "[##] 0/0 (0.0/s)");
  EXPECT_EQ(ProgressBar::line(3, 10, 1.0, 0), "3/10 (1.0/s)");

  std::ostringstream terminal;
  ProgressBar bar(terminal, 2, /*terminal=*/true, 40);
  bar.update(2);
  bar.finish();
  EXPECT_TRUE(terminal.str().starts_with("\r\x1b[2K[")) << terminal.str();
  EXPECT_TRUE(terminal.str().ends_with("\n"));
}

// Services that refuse for ever or never answer, and entries with nothing to
// search by or far too much: every entry still ends with an outcome, and a
// file where nothing was updated is not written.
TEST(Autosync, HostileServicesAndEntriesEndEveryEntry) {
  FakeReply busy;
  busy.status = 429;
  busy.headers = {{"Retry-After", "1"}};
  FakeReply silent = json_reply("{}");
  silent.delay = std::chrono::milliseconds(1500);
  FakeOnline online;
  online.doi = service_with({{"/", busy}});
  online.crossref = service_with({{"/", silent}});
  const TempDir dir;
  const std::filesystem::path file = dir.path() / "refs.bib";
  const std::string bib = with_doi("a") + "@article{untitled, author = {Doe, Jane}}\n" +
                          "@article{anonymous, title = {A title}}\n" +
                          "@article{long, title = {" + std::string(10000, 'x') + "}}\n";
  write_text(file, bib);
  const RunResult run = autosync_with(
      online, file,
      {.input_file = {}, .to_stdout = false, .check = false, .verbosity = Verbosity::Verbose,
       .mode = SyncMode::Override},
      "[sync]\nsources = [\"Doi\", \"Crossref\"]\nnum-concurrent-requests = 4\ntimeout-s = 1\n");
  EXPECT_EQ(run.status, 0) << run.err;
  for (const char* key : {"a", "untitled", "anonymous", "long"}) {
    EXPECT_NE(run.out.find(fmt::format("{}: no match found\n", key)), std::string::npos) << run.out;
  }
  EXPECT_EQ(read_text(file), bib);
}

// Ten thousand entries, none of which a source can look up: each is
// reported, and the file stays as it was.
TEST(Autosync, TenThousandEntriesEachGetAnOutcome) {
  FakeOnline online;
  const TempDir dir;
  const std::filesystem::path file = dir.path() / "refs.bib";
  std::string bib;
  for (int i = 0; i < 10000; ++i) bib += fmt::format("@misc{{k{}, title = {{T}}}}\n", i);
  write_text(file, bib);
  const RunResult run = autosync_with(
      online, file,
      {.input_file = {}, .to_stdout = false, .check = true, .verbosity = Verbosity::Normal,
       .mode = SyncMode::Override},
      "[sync]\nsources = [\"Doi\"]\nnum-concurrent-requests = 8\n");
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 10001);
  EXPECT_NE(run.out.find(": 10000 entries have no match\n"), std::string::npos);
  EXPECT_EQ(online.doi->request_count(), 0u);
  EXPECT_EQ(read_text(file), bib);
}

// A URL that is not the resolver's address of the DOI goes only when the
// DOI redirects to it; a lookup that fails keeps it.
TEST(MergeCandidate, DropsUrlWhereTheDoiRedirects) {
  FakeReply page;
  page.content_type = "text/html";
  page.body = "<html></html>";
  const std::unique_ptr<FakeService> publisher = service_with({{"/landing/", page}});
  const std::string landing = publisher->base_url() + "landing/abc";
  FakeOnline online;
  FakeReply moved;
  moved.status = 302;
  moved.headers = {{"Location", landing}};
  FakeReply broken;
  broken.status = 500;
  online.doi = service_with({{"/10.1000/abc", moved}, {"/10.1000/bad", broken}});
  const net::OnlineClient client = online.client();
  const check::OnlineAccess access{client, std::chrono::seconds(5)};
  struct Case {
    std::string doi;
    std::string url;
    bool url_kept;
  };
  const Case cases[] = {
      {"10.1000/abc", landing, false},
      {"10.1000/abc", landing + "/#top", false},
      {"10.1000/abc", publisher->base_url() + "landing/other", true},
      {"10.1000/bad", landing, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.doi + " " + c.url);
    GenericEntry entry;
    entry.fields = {{FieldKind::Url, c.url}, {FieldKind::Doi, c.doi}};
    clean_merged_fields(entry, Dialect::BibTeX, &access);
    EXPECT_EQ(entry.field(FieldKind::Url).has_value(), c.url_kept);
  }
  // Without a way online the URL stays.
  GenericEntry entry;
  entry.fields = {{FieldKind::Url, landing}, {FieldKind::Doi, "10.1000/abc"}};
  clean_merged_fields(entry, Dialect::BibTeX);
  EXPECT_TRUE(entry.field(FieldKind::Url).has_value());
}

}  // namespace
}  // namespace citeforge::sync
