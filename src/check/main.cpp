#include "check/main.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "base/parallel.hpp"
#include "base/utils.hpp"
#include "check/rules/online.hpp"
#include "check/rules/rules.hpp"
#include "check/suppression.hpp"
#include "text/edit.hpp"

namespace citeforge::check {
namespace {

// The function behind each catalogue row; both empty for the network rules.
struct RuleSlot {
  EntryRuleFn entry = nullptr;
  FileRuleFn file = nullptr;
};

#define CF_SLOT_Entry(code, name) \
  RuleSlot { &(name), nullptr }
#define CF_SLOT_File(code, name) \
  RuleSlot { nullptr, &(name) }
#define CF_SLOT_Online(code, name) \
  RuleSlot {}
#define CF_RULE(code, name, kind, summary) CF_SLOT_##kind(code, name),
constexpr std::array<RuleSlot, kLintRuleCount> kDispatch = {{
#include "config/lint_rule.def"
}};
#undef CF_RULE
#undef CF_SLOT_Entry
#undef CF_SLOT_File
#undef CF_SLOT_Online

// Entries checked by one task: enough that handing out tasks costs little,
// few enough that the cores share the work evenly.
constexpr std::size_t kBatchEntries = 256;
// Tasks whose findings may wait for the sink at one time; bounds memory.
constexpr std::size_t kTasksAhead = 32;

// Report text is written out in chunks of about this size, so that a large
// report never sits in memory as a whole.
constexpr std::size_t kReportChunk = 1 << 16;

// Positions of a list's diagnostics in report order: by start, equal starts
// in the order they were added.
void sort_by_start(const DiagnosticList& list, std::vector<std::uint32_t>& order) {
  order.resize(list.size());
  for (std::uint32_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
    return list.start_of(a) < list.start_of(b);
  });
}

// Renders the findings sorted by start while the rules run. Every finding
// lies inside its entry and entries do not overlap, so the file rules'
// findings only need to be merged with each batch of entries' own.
class ReportSink final : public FindingsSink {
 public:
  ReportSink(std::ostream& out, std::string_view source, std::string path,
             const ReportPalette& palette, bool summary)
      : out_(out), lines_(source), path_(std::move(path)), palette_(palette), summary_(summary) {
    chunk_.reserve(kReportChunk + 4096);
  }

  void file_findings(std::vector<DiagnosticList> findings) override {
    file_ = std::move(findings);
    for (std::uint32_t list = 0; list < file_.size(); ++list) {
      for (std::uint32_t index = 0; index < file_[list].size(); ++index) {
        file_order_.push_back({list, index});
      }
    }
    // In rule order at equal starts.
    std::stable_sort(file_order_.begin(), file_order_.end(),
                     [&](FileFinding a, FileFinding b) { return start_of(a) < start_of(b); });
  }

  void entry_findings(std::span<const RawEntry> entries, const DiagnosticList& findings) override {
    if (entries.empty()) return;
    sort_by_start(findings, entry_order_);
    for (const std::uint32_t index : entry_order_) {
      const Diagnostic diagnostic = findings[index];
      // At equal starts the file rule's finding was emitted first.
      render_file_findings_before(diagnostic.start + 1);
      render(diagnostic);
    }
    render_file_findings_before(std::size_t{entries.back().span.end} + 1);
  }

  // The fixable findings rendered so far.
  [[nodiscard]] std::size_t fixable() const { return fixable_; }

  // Renders what is left and the summary; returns the number of findings.
  std::size_t finish() {
    render_file_findings_before(SIZE_MAX);
    if (summary_) chunk_ += report_summary(total_, fixable_, palette_);
    flush();
    out_.flush();
    return total_;
  }

 private:
  // A finding of a file rule: which rule's list, and where in it.
  struct FileFinding {
    std::uint32_t list;
    std::uint32_t index;
  };
  [[nodiscard]] std::size_t start_of(FileFinding finding) const {
    return file_[finding.list].start_of(finding.index);
  }

  void render_file_findings_before(std::size_t limit) {
    while (next_file_ < file_order_.size() && start_of(file_order_[next_file_]) < limit) {
      const FileFinding finding = file_order_[next_file_];
      render(file_[finding.list][finding.index]);
      ++next_file_;
    }
  }

  // One entry can have a thousand findings, each showing a long line, so the
  // chunk is written out whenever it is full, not only between entries.
  void render(const Diagnostic& diagnostic) {
    render_diagnostic(chunk_, diagnostic, lines_, path_, palette_);
    ++total_;
    if (diagnostic.fixable()) ++fixable_;
    if (chunk_.size() >= kReportChunk) flush();
  }

  void flush() {
    out_.write(chunk_.data(), static_cast<std::streamsize>(chunk_.size()));
    chunk_.clear();
  }

  std::ostream& out_;
  SourceLines lines_;
  std::string path_;  // as typed
  const ReportPalette& palette_;
  bool summary_;
  std::string chunk_;
  std::vector<DiagnosticList> file_;
  std::vector<FileFinding> file_order_;
  std::size_t next_file_ = 0;
  std::vector<std::uint32_t> entry_order_;
  std::size_t total_ = 0;
  std::size_t fixable_ = 0;
};

// Keeps every finding, for callers that want the whole list.
class CollectSink final : public FindingsSink {
 public:
  void file_findings(std::vector<DiagnosticList> findings) override {
    for (DiagnosticList& list : findings) all.append(std::move(list));
  }
  void entry_findings(std::span<const RawEntry> /*entries*/,
                      const DiagnosticList& findings) override {
    all.append(findings);
  }
  DiagnosticList all;
};

// Hands the findings of the network rules, already gathered per entry, on
// together with each batch of entries' own, so that the consumer places them
// by position like every other finding. They come after the entry's other
// findings, as they were made after them.
class WithOnlineFindings final : public FindingsSink {
 public:
  WithOnlineFindings(FindingsSink& inner, std::span<const RawEntry> all,
                     std::vector<DiagnosticList> online)
      : inner_(inner), all_(all), online_(std::move(online)) {}

  void file_findings(std::vector<DiagnosticList> findings) override {
    inner_.file_findings(std::move(findings));
  }

  void entry_findings(std::span<const RawEntry> entries, const DiagnosticList& findings) override {
    merged_.clear();
    merged_.append(findings);
    const auto first = static_cast<std::size_t>(entries.data() - all_.data());
    for (std::size_t index = first; index < first + entries.size(); ++index) {
      merged_.append(std::move(online_[index]));
    }
    inner_.entry_findings(entries, merged_);
  }

 private:
  FindingsSink& inner_;
  std::span<const RawEntry> all_;
  std::vector<DiagnosticList> online_;
  DiagnosticList merged_;
};

// Drops the findings that the entry they lie in silences (see
// `Suppressions`) before they reach the inner sink.
class SuppressingSink final : public FindingsSink {
 public:
  SuppressingSink(FindingsSink& inner, const Suppressions& suppressions)
      : inner_(inner), suppressions_(suppressions) {}

  void file_findings(std::vector<DiagnosticList> findings) override {
    for (DiagnosticList& list : findings) list = suppressions_.without_silenced(list);
    inner_.file_findings(std::move(findings));
  }

  void entry_findings(std::span<const RawEntry> entries, const DiagnosticList& findings) override {
    if (entries.empty() ||
        !suppressions_.any_within(entries.front().span.start, entries.back().span.end)) {
      inner_.entry_findings(entries, findings);
      return;
    }
    inner_.entry_findings(entries, suppressions_.without_silenced(findings));
  }

 private:
  FindingsSink& inner_;
  const Suppressions& suppressions_;
};

// Runs all rules into `sink`; with `online`, the network rules first, and
// their findings go to `sink` with the others. Findings an entry silences
// for itself are left out.
void run_all_rules(std::string_view source, const RawBibliography& raw, Dialect dialect,
                   const LintConfig& config, const OnlineAccess* online, FindingsSink& sink,
                   RuleRound round = RuleRound::First) {
  const Suppressions suppressions(raw.entries, round == RuleRound::First);
  SuppressingSink suppressing(sink, suppressions);
  FindingsSink& target = suppressions.empty() ? sink : suppressing;
  if (online == nullptr || !online_rule_active(config)) {
    run_rules(source, raw, dialect, config, target);
    return;
  }
  WithOnlineFindings merged(target, raw.entries,
                            run_online_checks(source, dialect, config, raw.entries, *online));
  run_rules(source, raw, dialect, config, merged);
}

}  // namespace

void run_rules(std::string_view source, const RawBibliography& raw, Dialect dialect,
               const LintConfig& config, FindingsSink& sink) {
  std::vector<FileRuleFn> file_rules;
  std::vector<EntryRuleFn> entry_rules;
  for (const LintRuleInfo& info : kLintRules) {
    const RuleSlot& slot = kDispatch[static_cast<std::size_t>(info.rule)];
    if (config.is_ignored(info.rule)) continue;
    if (slot.file != nullptr) file_rules.push_back(slot.file);
    if (slot.entry != nullptr) entry_rules.push_back(slot.entry);
  }
  const std::span<const RawEntry> entries = raw.entries;
  auto batch = [&](std::size_t index) {
    const std::size_t first = index * kBatchEntries;
    return entries.subspan(first, std::min(kBatchEntries, entries.size() - first));
  };

  // The first tasks run one file rule each; each further task checks a batch
  // of entries. The tasks run on all cores; the sink gets their findings on
  // this thread, in task order, the file rules' joined in catalogue order.
  const std::size_t file_tasks = file_rules.size();
  const std::size_t batches = (entries.size() + kBatchEntries - 1) / kBatchEntries;
  // The file rules' lists go to the sink as they are: joining them would
  // copy every finding of a rule that flags most entries, on this thread,
  // while the tasks ahead of it wait.
  std::vector<DiagnosticList> file_findings(file_tasks);
  if (file_tasks == 0) sink.file_findings(std::move(file_findings));
  ordered_parallel<DiagnosticList>(
      file_tasks + batches, kTasksAhead,
      [&](std::size_t task) {
        CheckContext ctx(config, source, dialect);
        if (task < file_tasks) {
          file_rules[task](ctx, entries);
        } else {
          for (const RawEntry& entry : batch(task - file_tasks)) {
            for (EntryRuleFn rule : entry_rules) rule(ctx, entry);
          }
        }
        return std::move(ctx.diagnostics);
      },
      [&](std::size_t task, DiagnosticList findings) {
        if (task >= file_tasks) {
          sink.entry_findings(batch(task - file_tasks), findings);
          return;
        }
        file_findings[task] = std::move(findings);
        if (task + 1 == file_tasks) sink.file_findings(std::move(file_findings));
      });
}

Result<DiagnosticList> run_checks(std::string_view source, Dialect dialect,
                                  const LintConfig& config, const OnlineAccess* online) {
  auto raw = parse_raw(source);
  if (!raw) return std::unexpected(std::move(raw.error()));
  CollectSink sink;
  run_all_rules(source, *raw, dialect, config, online, sink);
  return std::move(sink.all);
}

Result<int> run_check_command(const std::filesystem::path& input, Dialect dialect, bool fix,
                              bool online, const ConfigLayers& base, CommandIo io,
                              OnlineCheckSettings online_settings) {
  return run_check_command(input, dialect, fix, online, base, io, std::move(online_settings),
                           CheckTarget{.name = input.string()});
}

Result<int> run_check_command(const std::filesystem::path& input, Dialect dialect, bool fix,
                              bool online, const ConfigLayers& base, CommandIo io,
                              OnlineCheckSettings online_settings, const CheckTarget& target) {
  auto text = target.text != nullptr ? Result<std::string>(*target.text) : read_bib_file(input);
  if (!text) return std::unexpected(std::move(text.error()));
  auto config = file_config(base, *text);
  if (!config) return std::unexpected(std::move(config.error()));
  auto raw = parse_raw(*text);
  if (!raw) return std::unexpected(std::move(raw.error()));

  // The client is only built for a run that uses the network; it loads the
  // network library on its first request.
  std::optional<net::OnlineClient> client;
  std::optional<OnlineAccess> access;
  // Fixing checks the entries it changes again: their URLs and DOIs are
  // asked about once.
  ProbeAnswers answers;
  if (online && online_rule_active(config->lint)) {
    auto opened = net::open_online_client(std::move(online_settings.net));
    if (!opened) return std::unexpected(std::move(opened.error()));
    client.emplace(std::move(*opened));
    access.emplace(OnlineAccess{*client, online_settings.timeout, fix ? &answers : nullptr});
  }
  const OnlineAccess* with_online = access ? &*access : nullptr;

  if (!fix && target.report.machine()) {
    CollectSink collected;
    run_all_rules(*text, *raw, dialect, config->lint, with_online, collected);
    return write_report(target.report, io.out, *text, target.name, collected.all) == 0 ? 0 : 1;
  }
  if (!fix) {
    ReportSink report(io.out, *text, target.name, *target.palette, target.counts == nullptr);
    run_all_rules(*text, *raw, dialect, config->lint, with_online, report);
    const std::size_t total = report.finish();
    if (target.counts != nullptr) {
      target.counts->total += total;
      target.counts->fixable += report.fixable();
    }
    return total == 0 ? 0 : 1;
  }
  const RuleRunner runner = [&](std::string_view source, const RawBibliography& parsed,
                                const LintConfig& lint, RuleRound round, FindingsSink& sink) {
    run_all_rules(source, parsed, dialect, lint, with_online, sink, round);
  };
  // Standard input's fixed text goes to standard output, and only once it is
  // complete: an editor would take a partial text for the whole.
  if (target.text != nullptr) {
    auto outcome = fix_to_fixed_point(*text, std::move(*raw), config->lint, runner);
    if (!outcome) return std::unexpected(std::move(outcome.error()));
    io.out << outcome->text(*text);
    io.out.flush();
    io.err << fix_summary(outcome->fixed + outcome->remaining, outcome->fixed)
           << unsettled_fixes_warning(*outcome);
    return outcome->remaining == 0 ? 0 : 1;
  }
  return run_fix_mode(input, *text, std::move(*raw), config->lint, runner, io, target.counts);
}

}  // namespace citeforge::check
