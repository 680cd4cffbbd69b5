#include "check/fix.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <bitset>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

#include "base/utils.hpp"
#include "check/diagnostic.hpp"

namespace citeforge::check {
namespace {

// Writes the source with edits applied, by the rules of `apply_edits` (a
// stable order by start; an edit starting before the end of the one applied
// before it is dropped; a boundary inside a character or past the end is an
// error), but fed in batches, so that no list of all edits is needed. Every
// edit of a batch must start after every edit of the batches before it.
class EditStream {
 public:
  EditStream(std::string_view source, ByteSink& out) : source_(source), out_(out) {}

  // `edits` in the order to apply them (stable by start). The edits that were
  // applied are added to `applied` when given.
  void apply(std::span<const TextEdit* const> edits,
             std::vector<const TextEdit*>* applied = nullptr) {
    for (const TextEdit* edit : edits) {
      if (error_) return;
      if (edit->start < cursor_) continue;  // overlaps an edit already applied
      if (!is_char_boundary(source_, edit->start) || !is_char_boundary(source_, edit->end) ||
          edit->end < edit->start) {
        error_ = EditError::InvalidRange;
        return;
      }
      if (!out_.write(source_.substr(cursor_, edit->start - cursor_)) ||
          !out_.write(edit->replacement)) {
        error_ = EditError::Io;
        return;
      }
      cursor_ = edit->end;
      if (applied != nullptr) applied->push_back(edit);
    }
  }

  // Writes the rest of the source; the first error met, if any.
  [[nodiscard]] std::expected<void, EditError> finish() {
    if (!error_ && !out_.write(source_.substr(cursor_))) error_ = EditError::Io;
    if (error_) return std::unexpected(*error_);
    return {};
  }

 private:
  std::string_view source_;
  ByteSink& out_;
  std::size_t cursor_ = 0;
  std::optional<EditError> error_;
};

// Sorts `order` stably by start.
void sort_fix_edits_by_start(std::vector<const TextEdit*>& order) {
  std::stable_sort(order.begin(), order.end(),
                   [](const TextEdit* a, const TextEdit* b) { return a->start < b->start; });
}

// Pointers to `edits` sorted stably by start.
void sort_fix_edits(std::span<const TextEdit> edits, std::vector<const TextEdit*>& order) {
  order.clear();
  for (const TextEdit& edit : edits) order.push_back(&edit);
  sort_fix_edits_by_start(order);
}

// A finding as it is recognised in another version of the text: the entry it
// lies in (entries keep their order and number through fixes), its rule and
// its message. Positions are not part of it, since fixes move text.
// The entry of a finding outside every entry.
constexpr std::uint32_t kNoEntry = UINT32_MAX;

struct FindingKey {
  std::uint32_t entry;
  std::uint64_t what;
  friend auto operator<=>(const FindingKey&, const FindingKey&) = default;
};

[[nodiscard]] std::uint64_t finding_identity(const Diagnostic& finding) {
  const std::uint64_t message = std::hash<std::string_view>{}(finding.message);
  return (message * 0x9E3779B97F4A7C15ULL) ^ static_cast<std::uint64_t>(finding.rule);
}

// The index of the entry among `entries` (in source order) that holds
// `offset`, an entry's end included; `entries.size()` when none does.
[[nodiscard]] std::uint32_t entry_holding(std::span<const RawEntry> entries, std::size_t offset) {
  const auto after =
      std::upper_bound(entries.begin(), entries.end(), offset,
                       [](std::size_t at, const RawEntry& entry) { return at < entry.span.start; });
  if (after == entries.begin() || offset > (after - 1)->span.end) {
    return static_cast<std::uint32_t>(entries.size());
  }
  return static_cast<std::uint32_t>(after - entries.begin() - 1);
}

// How many findings of `a` and `b` match one to one (both get sorted).
[[nodiscard]] std::size_t matching_findings(std::vector<FindingKey>& a,
                                            std::vector<FindingKey>& b) {
  std::sort(a.begin(), a.end());
  std::sort(b.begin(), b.end());
  std::size_t matched = 0;
  for (auto x = a.begin(), y = b.begin(); x != a.end() && y != b.end();) {
    if (*x < *y) {
      ++x;
    } else if (*y < *x) {
      ++y;
    } else {
      ++matched;
      ++x;
      ++y;
    }
  }
  return matched;
}

using RuleSet = std::bitset<kLintRuleCount>;

// What one pass learnt about the entries it checked.
struct PassRecord {
  std::size_t findings = 0;                // entry findings, network ones included
  std::size_t unchanged_findings = 0;      // of those, on entries the pass left as they were
  std::vector<std::uint32_t> changed;      // entries the pass changed, in source order
  std::vector<Span> changed_spans;         // where they are in the text the pass wrote
  std::vector<FindingKey> changed_keys;    // the findings on them
  std::vector<FindingKey> unchanged_keys;  // the findings on the others, when asked for
  RuleSet stuck;                           // rules with fixes on entries the pass left as they were
  RuleSet changed_fixable;                 // rules with fixes on entries the pass changed
  bool text_changed = false;
  // The file rules' findings, when they ran.
  std::size_t file_findings = 0;
  std::vector<FindingKey> file_keys;
  RuleSet file_fixable;
};

// Counts the file rules' findings of a run into `record`; `all` are the
// entries of the text they were found in.
void record_file_findings(std::span<const DiagnosticList> lists, std::span<const RawEntry> all,
                          PassRecord& record) {
  for (const DiagnosticList& list : lists) {
    record.file_findings += list.size();
    for (std::size_t i = 0; i < list.size(); ++i) {
      const Diagnostic finding = list[i];
      record.file_keys.push_back({entry_holding(all, finding.start), finding_identity(finding)});
      if (finding.fixable()) record.file_fixable.set(static_cast<std::size_t>(finding.rule));
    }
  }
}

// Takes in only the file rules' findings.
class FileFindingsSink final : public FindingsSink {
 public:
  FileFindingsSink(std::span<const RawEntry> all, PassRecord& record)
      : all_(all), record_(record) {}
  void file_findings(std::vector<DiagnosticList> findings) override {
    record_file_findings(findings, all_, record_);
  }
  void entry_findings(std::span<const RawEntry> /*entries*/,
                      const DiagnosticList& /*findings*/) override {}

 private:
  std::span<const RawEntry> all_;
  PassRecord& record_;
};

// Drops what it is given: the output of a pass that only counts.
class DiscardSink final : public ByteSink {
 public:
  bool write(std::string_view /*bytes*/) override { return true; }
};

// One fixing pass over some of the entries: counts their findings and applies
// their fixes while the rules run, batch by batch, as the edits of an entry's
// findings lie inside the entry. The file rules' edits, if any, are merged in
// by position.
class FixPassSink final : public FindingsSink {
 public:
  // The rules run over `checked`, entries of `source` in source order: all
  // of them, or some, `checked_index` giving each one's index among all
  // (empty: `checked` are all entries).
  FixPassSink(std::string_view source, std::span<const RawEntry> checked,
              std::span<const std::uint32_t> checked_index, bool keep_unchanged_keys, ByteSink& out,
              PassRecord& record)
      : source_(source),
        checked_(checked),
        checked_index_(checked_index),
        keep_unchanged_keys_(keep_unchanged_keys),
        stream_(source, out),
        record_(record),
        changed_flags_(checked.size() + 1, 0) {}

  void file_findings(std::vector<DiagnosticList> findings) override {
    file_ = std::move(findings);
    record_file_findings(file_, checked_, record_);
    file_edits_.clear();
    for (const DiagnosticList& list : file_) {
      for (const TextEdit& edit : list.all_edits()) file_edits_.push_back(&edit);
    }
    sort_fix_edits_by_start(file_edits_);
  }

  void entry_findings(std::span<const RawEntry> entries, const DiagnosticList& findings) override {
    if (entries.empty()) return;
    record_.findings += findings.size();
    sort_fix_edits(findings.all_edits(), entry_edits_);
    // At equal starts the file rule's edit was emitted first.
    batch_.clear();
    for (const TextEdit* edit : entry_edits_) {
      take_file_edits_before(edit->start + 1);
      batch_.push_back(edit);
    }
    take_file_edits_before(std::size_t{entries.back().span.end} + 1);
    applied_.clear();
    stream_.apply(batch_, &applied_);
    const auto first = static_cast<std::size_t>(entries.data() - checked_.data());
    for (const TextEdit* edit : applied_) {
      // An edit that writes what is there already changes nothing.
      if (source_.substr(edit->start, edit->end - edit->start) == edit->replacement) continue;
      record_.text_changed = true;
      changed_flags_[entry_holding(checked_, edit->start)] = 1;
    }
    auto index_of = [&](std::size_t local) {
      const std::size_t at = first + local;
      return checked_index_.empty() ? static_cast<std::uint32_t>(at) : checked_index_[at];
    };
    // Where the changed entries are in the text written: entries and the
    // edits applied are both in source order, and every edit lies inside
    // its entry.
    std::size_t next_edit = 0;
    auto shift_before = [&](std::size_t offset) {
      for (; next_edit < applied_.size() && applied_[next_edit]->start < offset; ++next_edit) {
        const TextEdit& edit = *applied_[next_edit];
        shift_ += static_cast<std::ptrdiff_t>(edit.replacement.size()) -
                  static_cast<std::ptrdiff_t>(edit.end - edit.start);
      }
      return static_cast<std::uint32_t>(static_cast<std::ptrdiff_t>(offset) + shift_);
    };
    for (std::size_t local = 0; local < entries.size(); ++local) {
      const Span span = entries[local].span;
      const std::uint32_t start = shift_before(span.start);
      const std::uint32_t end = shift_before(span.end);
      if (changed_flags_[first + local] == 0) continue;
      record_.changed.push_back(index_of(local));
      record_.changed_spans.push_back({start, end});
    }
    shift_before(SIZE_MAX);
    for (std::size_t i = 0; i < findings.size(); ++i) {
      const Diagnostic finding = findings[i];
      const std::uint32_t local = entry_holding(entries, finding.start);
      const bool in_entry = local < entries.size();
      const FindingKey key{in_entry ? index_of(local) : kNoEntry, finding_identity(finding)};
      if (in_entry && changed_flags_[first + local] != 0) {
        record_.changed_keys.push_back(key);
        if (finding.fixable()) record_.changed_fixable.set(static_cast<std::size_t>(finding.rule));
        continue;
      }
      ++record_.unchanged_findings;
      if (keep_unchanged_keys_) record_.unchanged_keys.push_back(key);
      if (finding.fixable()) record_.stuck.set(static_cast<std::size_t>(finding.rule));
    }
  }

  // Applies what is left and writes the rest of the source.
  [[nodiscard]] std::expected<void, EditError> finish() {
    batch_.clear();
    take_file_edits_before(SIZE_MAX);
    applied_.clear();
    stream_.apply(batch_, &applied_);
    for (const TextEdit* edit : applied_) {
      if (source_.substr(edit->start, edit->end - edit->start) != edit->replacement) {
        record_.text_changed = true;
      }
    }
    return stream_.finish();
  }

 private:
  void take_file_edits_before(std::size_t limit) {
    while (next_file_edit_ < file_edits_.size() && file_edits_[next_file_edit_]->start < limit) {
      batch_.push_back(file_edits_[next_file_edit_++]);
    }
  }

  std::string_view source_;
  std::span<const RawEntry> checked_;
  std::span<const std::uint32_t> checked_index_;
  bool keep_unchanged_keys_;
  EditStream stream_;
  PassRecord& record_;
  // By index in `checked_`, one more for text outside every entry.
  std::vector<std::uint8_t> changed_flags_;
  // How far the text written has moved against the source so far.
  std::ptrdiff_t shift_ = 0;
  std::vector<DiagnosticList> file_;
  std::vector<const TextEdit*> file_edits_;
  std::size_t next_file_edit_ = 0;
  std::vector<const TextEdit*> entry_edits_;
  std::vector<const TextEdit*> batch_;
  std::vector<const TextEdit*> applied_;
};

// `config` with the rules of the kinds in `skip` switched off as well.
[[nodiscard]] LintConfig without_rule_kinds(const LintConfig& config,
                                            std::initializer_list<RuleKind> skip) {
  LintConfig narrowed = config;
  for (const LintRuleInfo& info : kLintRules) {
    if (std::ranges::find(skip, info.kind) != skip.end() && !narrowed.is_ignored(info.rule)) {
      narrowed.ignore.push_back(info.rule);
    }
  }
  return narrowed;
}

// The codes of `rules`, joined by ", ".
[[nodiscard]] std::string rule_codes(std::span<const LintRule> rules) {
  std::string codes;
  for (const LintRule rule : rules) {
    if (!codes.empty()) codes += ", ";
    codes += rule_code(rule);
  }
  return codes;
}

// Parses each entry of `text` at `spans` on its own, into `pieces` (which own
// their fields) and `entries` (with spans into the whole text). Fails when
// one is not a single entry filling its span.
[[nodiscard]] bool parse_entries_at(std::string_view text, std::span<const Span> spans,
                                    std::vector<RawBibliography>& pieces,
                                    RawBibliography& entries) {
  pieces.reserve(spans.size());
  entries.entries.reserve(spans.size());
  for (const Span span : spans) {
    auto piece = parse_raw(text.substr(span.start, span.size()));
    if (!piece || piece->entries.size() != 1 || !piece->strings.empty() ||
        piece->entries.front().span != Span{0, static_cast<std::uint32_t>(span.size())}) {
      return false;
    }
    auto moved = [&](Span& part) {
      part.start += span.start;
      part.end += span.start;
    };
    for (RawField& field : piece->field_storage) {
      moved(field.value_span);
      field.name_start += span.start;
    }
    RawEntry entry = piece->entries.front();
    moved(entry.span);
    moved(entry.kind_span);
    moved(entry.key_span);
    entries.entries.push_back(entry);
    pieces.push_back(std::move(*piece));
  }
  return true;
}

}  // namespace

Result<FixOutcome> fix_to_fixed_point(std::string_view source, const RawBibliography& raw,
                                      const LintConfig& config, const RuleRunner& run) {
  // The first pass runs every rule over the text as read. Later passes check
  // only the entries the pass before changed, with the entry and network
  // rules; the file rules, which look at all entries at once, run again on
  // the fixed text only to count its findings. (No file rule has fixes; one
  // that had would have them applied in the first pass, and what is left of
  // them would count as unsettled.)
  const LintConfig entry_rules_only = without_rule_kinds(config, {RuleKind::File});

  FixOutcome outcome;
  std::string_view current = source;  // the text the pass checks
  // What a pass after the first checks: the entries the pass before changed
  // (by index among all), each parsed on its own; re-reading only them keeps
  // a pass over a few entries of a large file cheap.
  std::vector<std::uint32_t> dirty;
  std::vector<RawBibliography> dirty_pieces;
  RawBibliography dirty_entries;
  // The text a pass writes; its memory is reused by the pass after next.
  std::string next;

  // Each entry's findings are final in the last pass that checks it, where
  // it is left as it was. Those of the entries the fixes change are kept, as
  // they were found in the text as read and in the end, to tell which of
  // them are gone; of the other entries, every finding stays.
  std::size_t original_findings = 0;
  std::size_t original_kept = 0;  // findings on entries no fix changes
  std::vector<FindingKey> original_keys;
  std::vector<FindingKey> final_keys;
  std::size_t final_entry_findings = 0;
  PassRecord original_file;
  RuleSet unsettled;
  bool text_changed = false;

  for (int pass = 0;; ++pass) {
    const bool first = pass == 0;
    // After the last fixing pass, the entries it changed are checked once
    // more, without fixing, so that the counts describe the text written.
    const bool fixing = pass < kMaxFixPasses;
    const RawBibliography& checked = first ? raw : dirty_entries;

    PassRecord record;
    next.clear();
    StringSink to_next(next);
    DiscardSink to_nowhere;
    ByteSink& out = fixing ? static_cast<ByteSink&>(to_next) : to_nowhere;
    if (fixing) next.reserve(current.size() + current.size() / 16);
    FixPassSink sink(current, checked.entries, first ? std::span<const std::uint32_t>{} : dirty,
                     !first, out, record);
    run(current, checked, first ? config : entry_rules_only, sink);
    if (auto applied = sink.finish(); !applied) {
      return fail(std::string(edit_error_message(applied.error())));
    }
    if (first) {
      original_findings = record.findings + record.file_findings;
      original_file.file_findings = record.file_findings;
      original_file.file_keys = std::move(record.file_keys);
      original_file.file_fixable = record.file_fixable;
    }

    // The new text is taken when every entry changed still reads as one
    // entry (a fix never adds or removes one); otherwise this pass's fixes
    // are left out. It is read where it stays, so that the views into it
    // remain valid.
    bool take = fixing && record.text_changed;
    std::vector<RawBibliography> changed_pieces;
    RawBibliography changed_entries;
    if (take) {
      std::swap(outcome.text, next);
      if (!parse_entries_at(outcome.text, record.changed_spans, changed_pieces, changed_entries)) {
        std::swap(outcome.text, next);
        take = false;
        outcome.discarded_unreadable = true;
      }
    }
    if (!take) {
      // Every entry checked keeps the text it had: its findings are final.
      record.unchanged_findings += record.changed_keys.size();
      record.unchanged_keys.insert(record.unchanged_keys.end(), record.changed_keys.begin(),
                                   record.changed_keys.end());
      record.changed_keys.clear();
      record.changed.clear();
      record.stuck |= record.changed_fixable;
    }
    unsettled |= record.stuck;
    final_entry_findings += record.unchanged_findings;
    if (first) {
      original_kept = record.unchanged_findings;
      original_keys = std::move(record.changed_keys);
    } else {
      final_keys.insert(final_keys.end(), record.unchanged_keys.begin(),
                        record.unchanged_keys.end());
    }
    if (!take) break;

    text_changed = true;
    current = outcome.text;
    dirty = std::move(record.changed);
    dirty_entries = std::move(changed_entries);
    dirty_pieces = std::move(changed_pieces);
    if (dirty.empty()) break;
  }

  // The file rules' findings of the fixed text.
  PassRecord final_file;
  if (text_changed) {
    auto fixed_raw = parse_raw(outcome.text);
    if (!fixed_raw || fixed_raw->entries.size() != raw.entries.size()) {
      // Each changed entry was read on its own; read as a whole, the text
      // should not differ. Should it, nothing is fixed rather than a file
      // written that does not read.
      outcome = FixOutcome{std::string(source), 0, original_findings, {}, true};
      return outcome;
    }
    const LintConfig file_rules_only =
        without_rule_kinds(config, {RuleKind::Entry, RuleKind::Online});
    FileFindingsSink sink(fixed_raw->entries, final_file);
    run(outcome.text, *fixed_raw, file_rules_only, sink);
  } else {
    outcome.text = std::string(source);
    final_file.file_findings = original_file.file_findings;
    final_file.file_keys = original_file.file_keys;
    final_file.file_fixable = original_file.file_fixable;
  }
  unsettled |= final_file.file_fixable;

  const std::size_t kept = original_kept + matching_findings(original_keys, final_keys) +
                           matching_findings(original_file.file_keys, final_file.file_keys);
  outcome.fixed = original_findings - kept;
  outcome.remaining = final_entry_findings + final_file.file_findings;
  for (const LintRuleInfo& info : kLintRules) {
    if (unsettled.test(static_cast<std::size_t>(info.rule))) outcome.unsettled.push_back(info.rule);
  }
  return outcome;
}

std::string unsettled_fixes_warning(const FixOutcome& outcome) {
  std::string warning;
  if (outcome.discarded_unreadable) {
    warning += "Warning: some fixes would have made the file unreadable and were not applied\n";
  }
  if (!outcome.unsettled.empty()) {
    warning += fmt::format("Warning: the fixes of {} keep re-creating their findings\n",
                           rule_codes(outcome.unsettled));
  }
  return warning;
}

Result<int> run_fix_mode(const std::filesystem::path& path, std::string_view source,
                         const RawBibliography& raw, const LintConfig& config,
                         const RuleRunner& run, CommandIo io, CheckCounts* counts) {
  auto temp = WorkingDirTempFile::create();
  if (!temp) return std::unexpected(std::move(temp.error()));
  auto outcome = fix_to_fixed_point(source, raw, config, run);
  if (!outcome) return std::unexpected(std::move(outcome.error()));
  // On failure the temporary file is discarded and the input stays as it was.
  if (!temp->sink().write(outcome->text)) {
    return std::unexpected(edit_error_into(EditError::Io, *temp));
  }
  if (auto committed = temp->commit(path); !committed) {
    return std::unexpected(std::move(committed.error()));
  }
  if (counts != nullptr) {
    counts->total += outcome->fixed + outcome->remaining;
    counts->fixable += outcome->fixed;
  } else {
    io.out << fix_summary(outcome->fixed + outcome->remaining, outcome->fixed);
    io.out.flush();
  }
  io.err << unsettled_fixes_warning(*outcome);
  io.err.flush();
  return outcome->remaining == 0 ? 0 : 1;
}

Result<void> write_fixes(const std::filesystem::path& path, std::string_view source,
                         std::span<const TextEdit> edits) {
  auto temp = WorkingDirTempFile::create();
  if (!temp) return std::unexpected(std::move(temp.error()));
  EditStream stream(source, temp->sink());
  std::vector<const TextEdit*> order;
  sort_fix_edits(edits, order);
  stream.apply(order);
  // On failure the temporary file is discarded and the input stays as it was.
  if (auto applied = stream.finish(); !applied) {
    return std::unexpected(edit_error_into(applied.error(), *temp));
  }
  return temp->commit(path);
}

}  // namespace citeforge::check
