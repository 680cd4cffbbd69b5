#include "check/fix.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <bitset>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <thread>
#include <utility>

#include "base/page_memory.hpp"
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

// The entry of a finding outside every entry.
constexpr std::uint32_t kNoEntry = UINT32_MAX;

// A finding as it is recognised in another version of the text: the entry it
// lies in (entries keep their order and number through fixes), its rule and
// its message. Positions are not part of it, since fixes move text.
struct FindingKey {
  std::uint32_t entry;
  std::uint64_t what;
  friend auto operator<=>(const FindingKey&, const FindingKey&) = default;
};

[[nodiscard]] std::uint64_t finding_identity(const Diagnostic& finding) {
  const std::uint64_t message = std::hash<std::string_view>{}(finding.message);
  return (message * 0x9E3779B97F4A7C15ULL) ^ static_cast<std::uint64_t>(finding.rule);
}

// The index of the item among `items` (ordered by the start of
// `span_of(item)`, spans not overlapping) whose span holds `offset`, its end
// included; `items.size()` when none does.
template <class Item, class SpanOf>
[[nodiscard]] std::size_t item_holding(std::span<const Item> items, std::size_t offset,
                                       SpanOf span_of) {
  const auto after =
      std::upper_bound(items.begin(), items.end(), offset,
                       [&](std::size_t at, const Item& item) { return at < span_of(item).start; });
  if (after == items.begin() || offset > span_of(*(after - 1)).end) return items.size();
  return static_cast<std::size_t>(after - items.begin() - 1);
}

// The index of the entry among `entries` (in source order) that holds
// `offset`, an entry's end included; `entries.size()` when none does.
[[nodiscard]] std::uint32_t entry_holding(std::span<const RawEntry> entries, std::size_t offset) {
  return static_cast<std::uint32_t>(
      item_holding(entries, offset, [](const RawEntry& entry) { return entry.span; }));
}

// Finds the entry that holds an offset, an entry's end included, among
// entries in any order: those of the fixed text come from several texts,
// thought of as laid side by side. The file rules go through the entries by
// index and report in that order, mostly: each search first tries the entries
// just after the one found before, and only then all of them by position.
class EntryLocator {
 public:
  explicit EntryLocator(std::span<const RawEntry> entries) : entries_(entries) {}

  // The index of the entry holding `offset`; `kNoEntry` when none does.
  [[nodiscard]] std::uint32_t entry_at(std::size_t offset) {
    constexpr std::size_t kNearby = 8;
    const std::size_t nearby_end = std::min(entries_.size(), std::size_t{last_} + kNearby);
    for (std::size_t i = last_; i < nearby_end; ++i) {
      // An offset at an entry's end may also be the start of the next entry
      // in the text, which the search by position prefers.
      if (entries_[i].span.start <= offset && offset < entries_[i].span.end) {
        last_ = static_cast<std::uint32_t>(i);
        return last_;
      }
    }
    if (by_start_.empty() && !entries_.empty()) sort_by_start();
    const std::size_t at = item_holding(std::span<const Placed>(by_start_), offset,
                                        [](const Placed& placed) { return placed.span; });
    if (at == by_start_.size()) return kNoEntry;
    last_ = by_start_[at].index;
    return last_;
  }

 private:
  struct Placed {
    Span span;
    std::uint32_t index;
  };

  void sort_by_start() {
    by_start_.reserve(entries_.size());
    for (std::uint32_t i = 0; i < entries_.size(); ++i) by_start_.push_back({entries_[i].span, i});
    const auto start = [](const Placed& placed) { return placed.span.start; };
    if (!std::ranges::is_sorted(by_start_, {}, start)) std::ranges::sort(by_start_, {}, start);
  }

  std::span<const RawEntry> entries_;
  std::uint32_t last_ = 0;
  std::vector<Placed> by_start_;  // made on the first search that needs it
};

[[nodiscard]] bool before_by_entry(const FindingKey& a, const FindingKey& b) {
  return a.entry < b.entry;
}

// Sorts `keys`. Findings are mostly reported entry by entry, so keys that
// are in entry order already only have each entry's few sorted.
void sort_finding_keys(std::vector<FindingKey>& keys) {
  if (!std::ranges::is_sorted(keys, before_by_entry)) {
    std::ranges::sort(keys);
    return;
  }
  for (auto group = keys.begin(); group != keys.end();) {
    const auto end = std::find_if(group, keys.end(),
                                  [&](const FindingKey& key) { return key.entry != group->entry; });
    std::sort(group, end);
    group = end;
  }
}

// Appends `more` to `keys`, both in entry order, keeping that order.
void merge_finding_keys(std::vector<FindingKey>& keys, std::span<const FindingKey> more) {
  const auto middle = static_cast<std::ptrdiff_t>(keys.size());
  grow_huge_pages(keys, more.size());
  keys.insert(keys.end(), more.begin(), more.end());
  std::inplace_merge(keys.begin(), keys.begin() + middle, keys.end(), before_by_entry);
}

// How many findings of `a` and `b` match one to one (both get sorted).
[[nodiscard]] std::size_t matching_findings(std::vector<FindingKey>& a,
                                            std::vector<FindingKey>& b) {
  sort_finding_keys(a);
  sort_finding_keys(b);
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
  std::vector<Span> changed_spans;         // their new texts in the pass's output
  std::vector<FindingKey> changed_keys;    // the findings on them
  std::vector<FindingKey> unchanged_keys;  // the findings on the others, when asked for
  RuleSet stuck;                           // rules with fixes on entries the pass left as they were
  RuleSet changed_fixable;                 // rules with fixes on entries the pass changed
  // The file rules' findings, when they ran.
  std::size_t file_findings = 0;
  std::vector<FindingKey> file_keys;
  RuleSet file_fixable;
};

// Counts the file rules' findings of a run into `record`; `all` are the
// entries they were found in.
void record_file_findings(std::span<const DiagnosticList> lists, std::span<const RawEntry> all,
                          PassRecord& record) {
  EntryLocator locator(all);
  for (const DiagnosticList& list : lists) {
    record.file_findings += list.size();
    grow_huge_pages(record.file_keys, list.size());
    for (std::size_t i = 0; i < list.size(); ++i) {
      const Diagnostic finding = list[i];
      record.file_keys.push_back({locator.entry_at(finding.start), finding_identity(finding)});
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

// One fixing pass over some of the entries: counts their findings and, while
// the rules run, applies each entry's fixes to its text, batch by batch. Only
// the entries a fix changes are written, one after the other, each followed
// by a line feed: later passes check just those, and the whole text is put
// together once at the end. Edits are applied entry by entry, by the rules of
// `apply_edits`; the file rules' edits, if any, join the entry they lie in,
// and one that does not lie within an entry is not applied (its finding then
// stays, fixable).
class FixPassSink final : public FindingsSink {
 public:
  // The rules run over `checked`, entries of `text` in source order; `origin`
  // gives each one's index among all entries (empty: `checked` are all).
  // `mapper`, if given, maps `out`'s memory ahead of `written()`; it is
  // stopped before `out` grows into new memory.
  FixPassSink(std::string_view text, std::span<const RawEntry> checked,
              std::span<const std::uint32_t> origin, bool keep_unchanged_keys, std::string& out,
              PassRecord& record, PageMapper* mapper = nullptr)
      : text_(text),
        checked_(checked),
        origin_(origin),
        keep_unchanged_keys_(keep_unchanged_keys),
        out_(out),
        record_(record),
        mapper_(mapper) {}

  // How many bytes of the output are written, after each batch.
  [[nodiscard]] const std::atomic<std::size_t>& written() const { return written_; }

  void file_findings(std::vector<DiagnosticList> findings) override {
    record_file_findings(findings, checked_, record_);
    // Only the edits are needed from here on: the lists, in a file of
    // copies a finding for nearly every entry, are let go.
    file_edit_storage_.clear();
    for (const DiagnosticList& list : findings) {
      file_edit_storage_.insert(file_edit_storage_.end(), list.all_edits().begin(),
                                list.all_edits().end());
    }
    file_edits_.clear();
    for (const TextEdit& edit : file_edit_storage_) file_edits_.push_back(&edit);
    sort_fix_edits_by_start(file_edits_);
  }

  void entry_findings(std::span<const RawEntry> entries, const DiagnosticList& findings) override {
    if (entries.empty() || error_) return;
    record_.findings += findings.size();
    sort_fix_edits(findings.all_edits(), entry_edits_);
    // At equal starts the file rule's edit was emitted first.
    edits_.clear();
    for (const TextEdit* edit : entry_edits_) {
      take_file_edits_before(edit->start + 1);
      edits_.push_back(edit);
    }
    take_file_edits_before(std::size_t{entries.back().span.end} + 1);

    const auto first = static_cast<std::size_t>(entries.data() - checked_.data());
    changed_.assign(entries.size(), 0);
    std::size_t next = 0;
    for (std::size_t local = 0; local < entries.size() && !error_; ++local) {
      const Span span = entries[local].span;
      while (next < edits_.size() && edits_[next]->start < span.start) ++next;
      const std::size_t begin = next;
      while (next < edits_.size() && edits_[next]->start <= span.end) ++next;
      if (begin == next) continue;
      if (mapper_ != nullptr) {
        // The entry grows by at most what its edits insert.
        std::size_t inserted = 0;
        for (std::size_t i = begin; i < next; ++i) inserted += edits_[i]->replacement.size();
        if (out_.size() + span.size() + inserted + 1 > out_.capacity()) {
          mapper_->stop();
          mapper_ = nullptr;
        }
      }
      if (fix_entry(span, std::span(edits_).subspan(begin, next - begin))) {
        changed_[local] = 1;
        record_.changed.push_back(index_of(first + local));
      }
    }
    written_.store(out_.size(), std::memory_order_relaxed);
    // A large file's findings take megabytes of keys.
    grow_huge_pages(record_.changed_keys, findings.size());
    if (keep_unchanged_keys_) grow_huge_pages(record_.unchanged_keys, findings.size());
    for (std::size_t i = 0; i < findings.size(); ++i) {
      const Diagnostic finding = findings[i];
      const std::uint32_t local = entry_holding(entries, finding.start);
      const bool in_entry = local < entries.size();
      const auto key = [&] {
        return FindingKey{in_entry ? index_of(first + local) : kNoEntry, finding_identity(finding)};
      };
      if (in_entry && changed_[local] != 0) {
        record_.changed_keys.push_back(key());
        if (finding.fixable()) record_.changed_fixable.set(static_cast<std::size_t>(finding.rule));
        continue;
      }
      ++record_.unchanged_findings;
      if (keep_unchanged_keys_) record_.unchanged_keys.push_back(key());
      if (finding.fixable()) record_.stuck.set(static_cast<std::size_t>(finding.rule));
    }
  }

  // The first invalid edit met, if any.
  [[nodiscard]] std::expected<void, EditError> finish() const {
    if (error_) return std::unexpected(*error_);
    return {};
  }

 private:
  [[nodiscard]] std::uint32_t index_of(std::size_t checked_index) const {
    return origin_.empty() ? static_cast<std::uint32_t>(checked_index) : origin_[checked_index];
  }

  // Writes the entry at `span` with `edits` (stable by start, each starting
  // within the entry) applied, when they change it; whether they did.
  bool fix_entry(Span span, std::span<const TextEdit* const> edits) {
    const std::size_t mark = out_.size();
    std::size_t cursor = span.start;
    bool changed = false;
    for (const TextEdit* edit : edits) {
      if (edit->start < cursor || edit->end > span.end) continue;
      if (edit->end < edit->start || !is_char_boundary(text_, edit->start) ||
          !is_char_boundary(text_, edit->end)) {
        error_ = EditError::InvalidRange;
        break;
      }
      const std::string_view replaced = text_.substr(edit->start, edit->end - edit->start);
      // An edit that writes what is there already changes nothing.
      changed = changed || replaced != edit->replacement;
      out_.append(text_.substr(cursor, edit->start - cursor));
      out_.append(edit->replacement);
      cursor = edit->end;
    }
    if (!changed || error_) {
      out_.resize(mark);
      return false;
    }
    out_.append(text_.substr(cursor, span.end - cursor));
    record_.changed_spans.push_back(
        {static_cast<std::uint32_t>(mark), static_cast<std::uint32_t>(out_.size())});
    out_.push_back('\n');
    return true;
  }

  void take_file_edits_before(std::size_t limit) {
    while (next_file_edit_ < file_edits_.size() && file_edits_[next_file_edit_]->start < limit) {
      edits_.push_back(file_edits_[next_file_edit_++]);
    }
  }

  std::string_view text_;
  std::span<const RawEntry> checked_;
  std::span<const std::uint32_t> origin_;
  bool keep_unchanged_keys_;
  std::string& out_;
  PassRecord& record_;
  PageMapper* mapper_;
  std::atomic<std::size_t> written_{0};
  std::optional<EditError> error_;
  std::vector<TextEdit> file_edit_storage_;
  std::vector<const TextEdit*> file_edits_;
  std::size_t next_file_edit_ = 0;
  std::vector<const TextEdit*> entry_edits_;
  std::vector<const TextEdit*> edits_;
  std::vector<std::uint8_t> changed_;  // by index in the batch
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

// Reads the entries a pass wrote into `text` at `spans` into `into`, whose
// storage is reused; false when the text does not read as exactly those
// entries, each filling its span (a fix never adds or removes an entry, nor
// reaches past it).
[[nodiscard]] bool read_changed_entries(std::string_view text, std::span<const Span> spans,
                                        RawBibliography& into) {
  if (!parse_bibliography_into(text, into) || !into.strings.empty() ||
      into.entries.size() != spans.size()) {
    return false;
  }
  for (std::size_t i = 0; i < spans.size(); ++i) {
    if (into.entries[i].span != spans[i]) return false;
  }
  return true;
}

// The entries of `raw` but those at `changed` (ascending), by index, their
// fields and pieces copied into `kept`; the changed ones are left empty. So
// the memory of `raw` can be used again.
//
// The parser stores fields, and pieces, in the order of the text, so the
// fields of a run of entries that follow each other are one block of the
// field storage, and their pieces one block of the piece storage (holding
// those of any @string between them too): each run is copied whole.
[[nodiscard]] std::vector<RawEntry> keep_unchanged_entries(const RawBibliography& raw,
                                                           std::span<const std::uint32_t> changed,
                                                           RawBibliography& kept) {
  struct Block {
    std::size_t begin = 0;
    std::size_t end = 0;
  };
  struct Run {
    std::uint32_t first = 0;  // entries [first, last)
    std::uint32_t last = 0;
    Block fields;
    Block pieces;
  };
  const RawField* const field_base = raw.field_storage.data();
  const ValuePiece* const piece_base = raw.piece_storage.data();
  std::vector<Run> runs;
  std::size_t fields = 0;
  std::size_t pieces = 0;
  const auto add_run = [&](std::uint32_t first, std::uint32_t last) {
    if (first == last) return;
    Run run{first, last, {}, {}};
    const std::span<const RawField> first_fields = raw.entries[first].fields;
    const std::span<const RawField> last_fields = raw.entries[last - 1].fields;
    run.fields = {static_cast<std::size_t>(first_fields.data() - field_base),
                  static_cast<std::size_t>(last_fields.data() + last_fields.size() - field_base)};
    if (run.fields.begin < run.fields.end) {
      const RawField& front = field_base[run.fields.begin];
      const RawField& back = field_base[run.fields.end - 1];
      run.pieces = {static_cast<std::size_t>(front.piece_data - piece_base),
                    static_cast<std::size_t>(back.piece_data + back.piece_count - piece_base)};
    }
    fields += run.fields.end - run.fields.begin;
    pieces += run.pieces.end - run.pieces.begin;
    runs.push_back(run);
  };
  std::uint32_t first = 0;
  for (const std::uint32_t index : changed) {
    add_run(first, index);
    first = index + 1;
  }
  add_run(first, static_cast<std::uint32_t>(raw.entries.size()));

  // Reserved whole, so that the pointers taken below stay valid.
  reserve_huge_pages(kept.field_storage, fields);
  reserve_huge_pages(kept.piece_storage, pieces);
  std::vector<RawEntry> entries;
  reserve_huge_pages(entries, raw.entries.size());
  entries.resize(raw.entries.size());
  for (const Run& run : runs) {
    const std::size_t field_at = kept.field_storage.size();
    const std::size_t piece_at = kept.piece_storage.size();
    kept.field_storage.insert(kept.field_storage.end(), field_base + run.fields.begin,
                              field_base + run.fields.end);
    kept.piece_storage.insert(kept.piece_storage.end(), piece_base + run.pieces.begin,
                              piece_base + run.pieces.end);
    const std::span<RawField> copied = std::span(kept.field_storage).subspan(field_at);
    ValuePiece* const pieces_to = kept.piece_storage.data() + piece_at;
    for (RawField& field : copied) {
      field.piece_data = pieces_to + (field.piece_data - piece_base - run.pieces.begin);
    }
    RawField* const fields_to = kept.field_storage.data() + field_at;
    for (std::uint32_t i = run.first; i < run.last; ++i) {
      const RawEntry& entry = raw.entries[i];
      entries[i] = entry;
      entries[i].fields = {fields_to + (entry.fields.data() - field_base - run.fields.begin),
                           entry.fields.size()};
    }
  }
  return entries;
}

// Moves every position in `raw` by `base`: its text is thought of as placed
// at `base` in a larger one.
void move_positions(RawBibliography& raw, std::uint32_t base) {
  const auto moved = [base](Span& span) {
    span.start += base;
    span.end += base;
  };
  for (RawEntry& entry : raw.entries) {
    moved(entry.span);
    moved(entry.kind_span);
    moved(entry.key_span);
  }
  for (RawField& field : raw.field_storage) {
    moved(field.value_span);
    field.name_start += base;
  }
  for (RawStringDef& definition : raw.strings) {
    moved(definition.span);
    moved(definition.name_span);
    moved(definition.value_span);
  }
}

// The entries a pass changed, as the next pass reads them: parsed from the
// pass's output, and each one's index among all entries.
struct ChangedEntries {
  RawBibliography raw;
  std::vector<std::uint32_t> origin;
};

// The changed entries' fixed texts, in source order: each as the last pass
// that changed it wrote it. `entries` are where all entries were in the text
// as read, `outputs` the passes' outputs, `rounds` what was read from them.
[[nodiscard]] std::vector<FixOutcome::Replacement> replacements_of(
    std::span<const Span> entries, const std::deque<ChangedEntries>& rounds,
    const std::deque<std::string>& outputs) {
  std::vector<std::string_view> fixed(entries.size());
  for (std::size_t round = 0; round < rounds.size(); ++round) {
    const std::string_view written = outputs[round];
    const ChangedEntries& changed = rounds[round];
    for (std::size_t i = 0; i < changed.origin.size(); ++i) {
      const Span span = changed.raw.entries[i].span;
      fixed[changed.origin[i]] = written.substr(span.start, span.size());
    }
  }
  std::vector<FixOutcome::Replacement> replacements;
  replacements.reserve(rounds.empty() ? 0 : rounds.front().origin.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (!fixed[i].empty()) replacements.push_back({entries[i], fixed[i]});
  }
  return replacements;
}

// Whether the passes' outputs can be thought of as placed one after the
// other behind the text as read, of `text_size` bytes, within a text's
// positions: see `place_fixed_entries`.
[[nodiscard]] bool outputs_fit_behind(std::size_t text_size,
                                      const std::deque<std::string>& outputs) {
  std::uint64_t end = text_size;
  for (const std::string& output : outputs) end += output.size();
  return end <= kMaxSourceSize;
}

// The entries as fixed: each one as the last pass that changed it read it,
// the others as read (`entries`, by index, of a text of `text_size` bytes).
// Each pass's output is thought of as placed after the text as read and the
// outputs before it (they must fit: `outputs_fit_behind`), so that every
// entry has a place of its own for the file rules' findings to point to; the
// positions in `rounds` are moved there. (File rules look at entries only through
// their fields, never at the text by position.)
[[nodiscard]] RawBibliography place_fixed_entries(std::size_t text_size,
                                                  std::vector<RawEntry> entries,
                                                  std::deque<ChangedEntries>& rounds,
                                                  const std::deque<std::string>& outputs) {
  RawBibliography all;
  all.entries = std::move(entries);
  std::size_t base = text_size;
  for (std::size_t round = 0; round < rounds.size(); ++round) {
    ChangedEntries& changed = rounds[round];
    move_positions(changed.raw, static_cast<std::uint32_t>(base));
    base += outputs[round].size();
    for (std::size_t i = 0; i < changed.origin.size(); ++i) {
      all.entries[changed.origin[i]] = changed.raw.entries[i];
    }
  }
  return all;
}

}  // namespace

bool FixOutcome::write_text(std::string_view source, ByteSink& out) const {
  std::size_t cursor = 0;
  for (const Replacement& replacement : replacements) {
    if (!out.write(source.substr(cursor, replacement.entry.start - cursor)) ||
        !out.write(replacement.text)) {
      return false;
    }
    cursor = replacement.entry.end;
  }
  return out.write(source.substr(cursor));
}

std::string FixOutcome::text(std::string_view source) const {
  std::size_t size = source.size();
  for (const Replacement& replacement : replacements) {
    size = size - replacement.entry.size() + replacement.text.size();
  }
  std::string text;
  text.reserve(size);
  StringSink sink(text);
  (void)write_text(source, sink);
  return text;
}

Result<FixOutcome> fix_to_fixed_point(std::string_view source, RawBibliography raw,
                                      const LintConfig& config, const RuleRunner& run,
                                      ByteSink* write_to) {
  // The first pass runs every rule over the text as read. Later passes check
  // only the entries the pass before changed, read from that pass's output,
  // with the entry and network rules; the file rules, which look at all
  // entries at once, run again at the end over the entries as fixed, only to
  // count their findings. (No file rule has fixes; one that had would have
  // them applied in the first pass, and what is left of them would count as
  // unsettled.)
  const LintConfig entry_rules_only = without_rule_kinds(config, {RuleKind::File});

  FixOutcome outcome;
  // Where the entries are in the text as read; and, once a pass has changed
  // some, the others, kept apart so that the memory of `raw` can take in
  // the changed ones as the next pass reads them.
  std::vector<Span> entry_spans(raw.entries.size());
  std::ranges::transform(raw.entries, entry_spans.begin(), &RawEntry::span);
  std::vector<RawEntry> as_read;
  RawBibliography unchanged_storage;
  // Each taken pass's output (in `outcome.storage`, where it stays put) and
  // the changed entries read from it.
  std::deque<ChangedEntries> rounds;
  // What a pass checks: the whole text as read, then the output of the pass
  // before.
  std::string_view text = source;
  const RawBibliography* checked = &raw;
  std::span<const std::uint32_t> origin;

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

  for (int pass = 0;; ++pass) {
    const bool first = pass == 0;
    // After the last fixing pass, the entries it changed are checked once
    // more, without fixing, so that the counts describe the text written.
    const bool fixing = pass < kMaxFixPasses;

    PassRecord record;
    std::string& out = outcome.storage.emplace_back();
    // Only what is written gets memory: the rest of the reservation is
    // never touched.
    out.reserve(text.size() + text.size() / 8 + 64);
    advise_huge_pages(out.data(), out.capacity());
    // The output's memory is mapped on another core, a little ahead of the
    // entries written.
    PageMapper mapper;
    FixPassSink sink(text, checked->entries, origin, !first, out, record, &mapper);
    mapper.start_ahead_of(std::as_bytes(std::span(out.data(), out.capacity())), sink.written());
    run(text, *checked, first ? config : entry_rules_only,
        first ? RuleRound::First : RuleRound::Again, sink);
    mapper.stop();
    if (auto applied = sink.finish(); !applied) {
      return fail(std::string(edit_error_message(applied.error())));
    }
    if (first) {
      original_findings = record.findings + record.file_findings;
      original_file.file_findings = record.file_findings;
      original_file.file_keys = std::move(record.file_keys);
      original_file.file_fixable = record.file_fixable;
    }

    // The changed entries are taken when they read back as they were
    // written; otherwise this pass's fixes are left out.
    bool taken = false;
    RawBibliography next_checked;
    if (fixing && !record.changed.empty()) {
      if (first) {
        as_read = keep_unchanged_entries(raw, record.changed, unchanged_storage);
        next_checked = std::move(raw);
      }
      taken = read_changed_entries(out, record.changed_spans, next_checked);
      outcome.discarded_unreadable = outcome.discarded_unreadable || !taken;
    }
    if (!taken) {
      // Every entry checked keeps the text it had: its findings are final.
      record.unchanged_findings += record.changed_keys.size();
      grow_huge_pages(record.unchanged_keys, record.changed_keys.size());
      record.unchanged_keys.insert(record.unchanged_keys.end(), record.changed_keys.begin(),
                                   record.changed_keys.end());
      record.changed_keys.clear();
      record.stuck |= record.changed_fixable;
    }
    unsettled |= record.stuck;
    final_entry_findings += record.unchanged_findings;
    if (first) {
      original_kept = record.unchanged_findings;
      original_keys = std::move(record.changed_keys);
    } else {
      merge_finding_keys(final_keys, record.unchanged_keys);
    }
    if (!taken) {
      outcome.storage.pop_back();
      break;
    }
    ChangedEntries& changed =
        rounds.emplace_back(ChangedEntries{std::move(next_checked), std::move(record.changed)});
    text = out;
    checked = &changed.raw;
    origin = changed.origin;
  }

  outcome.replacements = replacements_of(entry_spans, rounds, outcome.storage);

  // The file rules' findings of the fixed text: over the entries as fixed,
  // or, when they cannot all be given a place of their own, over the fixed
  // text read anew.
  const bool placed = outputs_fit_behind(source.size(), outcome.storage);
  RawBibliography all;
  std::string whole;
  if (!placed) {
    whole = outcome.text(source);
    auto parsed = parse_raw(whole);
    if (!parsed || parsed->entries.size() != entry_spans.size()) {
      // Each changed entry was read on its own; read as a whole, the text
      // should not differ. Should it, nothing is fixed rather than a file
      // written that does not read.
      outcome = FixOutcome{};
      outcome.remaining = original_findings;
      outcome.discarded_unreadable = true;
      if (write_to != nullptr) outcome.write_failed = !outcome.write_text(source, *write_to);
      return outcome;
    }
    all = std::move(*parsed);
  }

  // The fixed text is written out on another thread meanwhile.
  bool written = true;
  std::jthread writer;
  if (write_to != nullptr) {
    writer = std::jthread([&] { written = outcome.write_text(source, *write_to); });
  }
  PassRecord final_file;
  if (rounds.empty()) {
    final_file.file_findings = original_file.file_findings;
    final_file.file_keys = original_file.file_keys;
    final_file.file_fixable = original_file.file_fixable;
  } else {
    if (placed) {
      all = place_fixed_entries(source.size(), std::move(as_read), rounds, outcome.storage);
    }
    const LintConfig file_rules_only =
        without_rule_kinds(config, {RuleKind::Entry, RuleKind::Online});
    FileFindingsSink sink(all.entries, final_file);
    run(placed ? source : std::string_view(whole), all, file_rules_only, RuleRound::Again, sink);
  }
  if (writer.joinable()) writer.join();
  outcome.write_failed = !written;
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
                         RawBibliography raw, const LintConfig& config, const RuleRunner& run,
                         CommandIo io, CheckCounts* counts) {
  auto temp = WorkingDirTempFile::create();
  if (!temp) return std::unexpected(std::move(temp.error()));
  auto outcome = fix_to_fixed_point(source, std::move(raw), config, run, &temp->sink());
  if (!outcome) return std::unexpected(std::move(outcome.error()));
  // On failure the temporary file is discarded and the input stays as it
  // was. The file is replaced even when nothing changed.
  if (outcome->write_failed) return std::unexpected(edit_error_into(EditError::Io, *temp));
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
