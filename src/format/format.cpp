#include "format/format.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "base/utils.hpp"
#include "io/bib_reader.hpp"
#include "io/layout.hpp"
#include "text/line_diff.hpp"
#include "text/unicode.hpp"

namespace citeforge {
namespace {

// Removes trailing white space from every line and keeps at most one empty
// line in a row. Most gaps are a few newlines, which come back unchanged.
void append_normalized_gap(std::string& out, std::string_view gap) {
  const std::size_t out_start = out.size();
  std::size_t pos = 0;
  while (pos < gap.size()) {
    const std::size_t nl = gap.find('\n', pos);
    const std::size_t line_end = nl == std::string_view::npos ? gap.size() : nl;
    out.append(trim_unicode_end(gap.substr(pos, line_end - pos)));
    if (nl == std::string_view::npos) break;
    // A third newline in a row (counting what this gap wrote) is dropped.
    const std::size_t written = out.size() - out_start;
    if (!(written >= 2 && out[out.size() - 1] == '\n' && out[out.size() - 2] == '\n')) out += '\n';
    pos = nl + 1;
  }
}

bool ends_with(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// A quoted value with no other double quote inside reads the same in braces.
bool is_simple_quoted(std::string_view value) {
  return value.size() >= 2 && value.front() == '"' && value.back() == '"' &&
         value.substr(1, value.size() - 2).find('"') == std::string_view::npos;
}

// Orders the fields of one entry by the configured field order.
void order_fields(std::vector<const RawField*>& fields, FieldOrder order) {
  switch (order) {
    case FieldOrder::Unchanged:
      return;
    case FieldOrder::Standard: {
      // Ranked once per field rather than once per comparison.
      std::vector<std::pair<std::size_t, const RawField*>> ranked;
      ranked.reserve(fields.size());
      for (const RawField* f : fields) ranked.emplace_back(standard_field_rank(f->name), f);
      std::stable_sort(ranked.begin(), ranked.end(),
                       [](const auto& a, const auto& b) { return a.first < b.first; });
      for (std::size_t i = 0; i < ranked.size(); ++i) fields[i] = ranked[i].second;
      return;
    }
    case FieldOrder::Alphabetical: {
      std::vector<std::pair<std::string, const RawField*>> keyed;
      keyed.reserve(fields.size());
      for (const RawField* f : fields) keyed.emplace_back(to_lower_full(f->name), f);
      std::stable_sort(keyed.begin(), keyed.end(),
                       [](const auto& a, const auto& b) { return a.first < b.first; });
      for (std::size_t i = 0; i < keyed.size(); ++i) fields[i] = keyed[i].second;
      return;
    }
  }
}

// Whether `text` holds nothing but white space and commas.
bool only_blanks_and_commas(std::string_view text) {
  for (char c : text) {
    if (!is_ascii_space(c) && c != ',') return false;
  }
  return true;
}

// Offset of the entry's opening "{" or "(": white space may stand between it
// and the type.
std::size_t opening_delimiter(std::string_view source, const RawEntry& entry) {
  std::size_t pos = entry.kind_span.end;
  while (pos < entry.span.end && is_ascii_space(source[pos])) ++pos;
  return pos;
}

// Whether the entry holds text that is neither its header nor a field, such
// as a "%" comment line between two fields. Re-laying out such an entry
// would drop that text, so it is copied as it stands.
bool has_text_between_fields(std::string_view source, const RawEntry& entry) {
  // The key runs from the opening delimiter to the first field (an empty key
  // has an empty span somewhere in that stretch).
  const std::size_t pos = opening_delimiter(source, entry) + 1;
  std::size_t cursor = entry.key.empty() ? pos : entry.key_span.end;
  if (!entry.key.empty() && !trim_ascii(source.substr(pos, entry.key_span.start - pos)).empty()) {
    return true;
  }
  for (const RawField& field : entry.fields) {
    const Span name = field.name_span();
    if (!only_blanks_and_commas(source.substr(cursor, name.start - cursor))) return true;
    const std::size_t eq = name.end;
    if (trim_ascii(source.substr(eq, field.value_span.start - eq)) != "=") return true;
    cursor = field.value_span.end;
  }
  const std::size_t close = entry.span.end - 1;
  return !only_blanks_and_commas(source.substr(cursor, close - cursor));
}

// A key written in a parenthesised entry may contain "}", which would end
// the key (and the entry) once the entry is written with braces.
bool key_fits_in_braces(std::string_view key) { return key.find('}') == std::string_view::npos; }

// Whether an entry opened with "{" closes with "}" and one opened with "("
// with ")". Rewriting a mismatched pair as braces would change how many
// braces the text holds, and with it where an unclosed @comment before the
// entry ends: the next reading of the file would see other entries.
bool delimiters_match(std::string_view source, const RawEntry& entry) {
  const char open = source[opening_delimiter(source, entry)];
  const char close = source[entry.span.end - 1];
  return (open == '{' && close == '}') || (open == '(' && close == ')');
}

// Entries that cannot be laid out again without changing what the file says
// are copied as they stand.
bool copied_as_written(std::string_view source, const RawEntry& entry) {
  return has_text_between_fields(source, entry) || !key_fits_in_braces(entry.key) ||
         !delimiters_match(source, entry);
}

// `fields` and `names` are scratch space reused across entries.
void append_entry(std::string& out, std::string_view source, const RawEntry& entry,
                  const FormatConfig& config, std::vector<const RawField*>& fields,
                  std::vector<std::string>& names) {
  out += '@';
  out += apply_keyword_case(entry.kind, config.keyword_case);
  out += '{';
  out += entry.key;
  out += ",\n";

  fields.clear();
  for (const RawField& field : entry.fields) fields.push_back(&field);
  order_fields(fields, config.field_order);

  // Widths are measured on the names as they will be written: case mapping
  // can change the byte length of a non-ASCII name, and measuring the written
  // form keeps a second run from realigning the entry.
  names.clear();
  std::size_t longest = 0;
  for (const RawField* field : fields) {
    names.push_back(apply_keyword_case(field->name, config.keyword_case));
    longest = std::max(longest, names.back().size());
  }

  for (std::size_t i = 0; i < fields.size(); ++i) {
    const RawField* field = fields[i];
    out += config.indentation;
    out += names[i];
    if (config.align_values) {
      out.append(longest + 1 - names[i].size(), ' ');
    } else {
      out += ' ';
    }
    out += "= ";
    const std::string_view value =
        trim_unicode(source.substr(field->value_span.start, field->value_span.size()));
    if (is_simple_quoted(value)) {
      out += '{';
      out += value.substr(1, value.size() - 2);
      out += '}';
    } else {
      out += value;
    }
    out += ",\n";
  }
  out += '}';
}

// Compares what is written with the source instead of keeping a copy, so that
// `format --check` needs no memory for the formatted text.
class CompareSink final : public ByteSink {
 public:
  explicit CompareSink(std::string_view expected) : expected_(expected) {}
  bool write(std::string_view bytes) override {
    if (differs_) return true;
    if (expected_.substr(pos_, bytes.size()) != bytes) {
      differs_ = true;
    } else {
      pos_ += bytes.size();
    }
    return true;
  }
  [[nodiscard]] bool differs() const { return differs_ || pos_ != expected_.size(); }

 private:
  std::string_view expected_;
  std::size_t pos_ = 0;
  bool differs_ = false;
};

}  // namespace

bool format_text(std::string_view source, const RawBibliography& raw, const FormatConfig& config,
                 ByteSink& sink) {
  // Output is collected in chunks of about this size before it goes to the sink.
  constexpr std::size_t kChunk = 1 << 16;
  std::string chunk;
  chunk.reserve(kChunk * 2);
  std::vector<const RawField*> fields;
  std::vector<std::string> names;
  std::size_t cursor = 0;
  bool first = true;
  for (const RawEntry& entry : raw.entries) {
    const std::size_t gap_start = chunk.size();
    append_normalized_gap(chunk, source.substr(cursor, entry.span.start - cursor));
    if (!first) {
      const std::string_view gap(chunk.data() + gap_start, chunk.size() - gap_start);
      if (!ends_with(gap, "\n\n")) chunk += ends_with(gap, "\n") ? "\n" : "\n\n";
    }
    first = false;
    if (copied_as_written(source, entry)) {
      chunk += source.substr(entry.span.start, entry.span.size());
    } else {
      append_entry(chunk, source, entry, config, fields, names);
    }
    cursor = entry.span.end;
    if (chunk.size() >= kChunk) {
      if (!sink.write(chunk)) return false;
      chunk.clear();
    }
  }
  const std::size_t tail_start = chunk.size();
  append_normalized_gap(chunk, source.substr(cursor));
  if (!ends_with(std::string_view(chunk).substr(tail_start), "\n")) chunk += '\n';
  return sink.write(chunk);
}

Result<int> run_format_command(const std::filesystem::path& input, bool check,
                               const ConfigLayers& base, CommandIo /*io*/) {
  std::string unused;
  return format_input(input, check ? FormatMode::Check : FormatMode::Write,
                      FormatTarget{.name = input.string()}, base, unused);
}

Result<int> format_input(const std::filesystem::path& input, FormatMode mode,
                         const FormatTarget& target, const ConfigLayers& base, std::string& out) {
  auto text = target.text != nullptr ? Result<std::string>(*target.text) : read_bib_file(input);
  if (!text) return std::unexpected(std::move(text.error()));
  // The temporary file exists before any output is produced, so that a
  // read-only working directory fails before work is done.
  const bool to_file = mode == FormatMode::Write && target.text == nullptr;
  std::optional<WorkingDirTempFile> temp;
  if (to_file) {
    auto created = WorkingDirTempFile::create();
    if (!created) return std::unexpected(std::move(created.error()));
    temp.emplace(std::move(*created));
  }
  auto config = file_config(base, *text);
  if (!config) return std::unexpected(std::move(config.error()));
  auto raw = parse_raw(*text);
  if (!raw) return std::unexpected(std::move(raw.error()));

  switch (mode) {
    case FormatMode::Check: {
      CompareSink compare(*text);
      (void)format_text(*text, *raw, config->format, compare);
      return compare.differs() ? 1 : 0;
    }
    case FormatMode::Diff: {
      std::string formatted;
      StringSink sink(formatted);
      (void)format_text(*text, *raw, config->format, sink);
      if (formatted == *text) return 0;
      append_unified_diff(out, target.name, *text, formatted, target.colour);
      return 1;
    }
    case FormatMode::Write:
      break;
  }
  if (!to_file) {
    StringSink sink(out);
    (void)format_text(*text, *raw, config->format, sink);
    return 0;
  }
  // A failed write is remembered by the file's sink and reported by commit.
  (void)format_text(*text, *raw, config->format, temp->sink());
  if (auto committed = temp->commit(input); !committed) {
    return std::unexpected(std::move(committed.error()));
  }
  return 0;
}

}  // namespace citeforge
