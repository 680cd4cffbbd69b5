/*
 * Turns the entries of a parsed .bib file into the entry model, one call to `read` at a time.
 * Before an entry is read, `define_up_to` applies every @string definition that starts earlier in
 * the file. Each field's pieces are then expanded through those macros, the built-in month names,
 * or kept as written. An entry with crossref or xdata first gathers its own fields, then the
 * fields it lacks from the linked entries. Macros, the warned-name set and the lazily built key
 * index persist across calls, so a later entry sees everything an earlier one set up.
 */
#include "io/bib_entries.hpp"

#include <array>
#include <vector>

#include "base/utils.hpp"
#include "base/warning.hpp"
#include "io/utils.hpp"
#include "model/months.hpp"

namespace citeforge {
namespace {


// Fields that link an entry to others; the linked entry's own links are not
// taken over.
bool is_link_field(std::string_view name) {
  // Used to keep a linked entry's own links from being copied into the entry that takes over its
  // fields.
  for (std::string_view link : {"crossref", "xref", "xdata", "ids", "entryset"}) {
    if (equals_ignore_ascii_case(name, link)) return true;
  }
  return false;
}

bool has_field(const RawEntry& entry, std::string_view name) {
  for (const RawField& field : entry.fields) {
    if (equals_ignore_ascii_case(field.name, name)) return true;
  }
  return false;
}

// The keys of an xdata value: comma-separated, blanks around each ignored.
std::vector<std::string_view> split_keys(std::string_view text) {
  // Running to `start == text.size()` lets the text after the last comma count, so "a, ,b" gives
  // "a" and "b", and an empty text gives no keys.
  std::vector<std::string_view> keys;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t comma = text.find(',', start);
    if (comma == std::string_view::npos) comma = text.size();
    const std::string_view key = trim_unicode(text.substr(start, comma - start));
    if (!key.empty()) keys.push_back(key);
    start = comma + 1;
  }
  return keys;
}

}  // namespace

// One field to read: its name as the entry will carry it and its pieces.
struct BibEntryReader::FieldSource {
  std::string_view name;
  std::span<const ValuePiece> pieces;
};

BibEntryReader::BibEntryReader(std::string_view text, const RawBibliography& raw, Dialect dialect)
    : text_(text), raw_(raw), state_{dialect, {}} {}

// `next_string_` only moves forward, which is why `read` needs increasing indexes; each definition
// is expanded with the macros defined before it.
void BibEntryReader::define_up_to(std::uint32_t offset) {
  for (; next_string_ < raw_.strings.size() && raw_.strings[next_string_].span.start < offset;
       ++next_string_) {
    const RawStringDef& def = raw_.strings[next_string_];
    // An empty field name means a lone month name inside a definition always expands to its full
    // name.
    std::string value = expand({}, def.pieces());
    macros_.insert_or_assign(ascii_lowercase(def.name), std::move(value));
  }
}

std::string BibEntryReader::expand(std::string_view field_name,
                                   std::span<const ValuePiece> pieces) {
  std::size_t size = 0;
  for (const ValuePiece& piece : pieces) size += piece.text().size();
  std::string out;
  out.reserve(size);
  for (const ValuePiece& piece : pieces) {
    if (piece.is_literal()) {
      out += piece.text();
      continue;
    }
    // Lower-casing into the member buffer avoids a new string for each abbreviation lookup.
    lower_.assign(piece.text());
    for (char& c : lower_) c = ascii_lower(c);
    // A @string definition is checked first, so @string{jan = "Jan."} makes jan expand to "Jan."
    // rather than "January".
    if (const auto found = macros_.find(lower_); found != macros_.end()) {
      out += found->second;
      continue;
    }
    std::size_t month = 0;
    while (month < kMonthMacros.size() && kMonthMacros[month] != lower_) ++month;
    if (month < kMonthMacros.size()) {
      // Every .bib reader knows the month names; a month field keeps one
      // that stands alone, which the writers write as it is.
      const bool keep_name = pieces.size() == 1 && equals_ignore_ascii_case(field_name, "month");
      // month = jan stays "jan"; month = jan # "~1" has two pieces and becomes "January~1".
      out += keep_name ? piece.text() : kMonthNames[month];
      continue;
    }
    // Keyed by the lower-cased name, so "Foo" and "FOO" produce one warning between them.
    if (warned_.insert(lower_).second) {
      emit_warning("Warning: abbreviation `" + std::string(piece.text()) +
                   "` is not defined; its name is kept as text\n");
    }
    out += piece.text();
  }
  return out;
}

std::size_t BibEntryReader::KeyHash::operator()(std::string_view key) const {
  // Lower-casing each byte before hashing makes keys that `KeyEqual` treats as equal hash alike.
  std::size_t hash = 14695981039346656037u;  // FNV-1a over the lower-cased bytes
  for (char c : key) hash = (hash ^ static_cast<unsigned char>(ascii_lower(c))) * 1099511628211u;
  return hash;
}

bool BibEntryReader::KeyEqual::operator()(std::string_view a, std::string_view b) const {
  return equals_ignore_ascii_case(a, b);
}

const RawEntry* BibEntryReader::find_entry(std::string_view key) {
  if (!indexed_) {
    indexed_ = true;
    by_key_.reserve(raw_.entries.size());
    // The first entry of a key counts, as for BibTeX.
    for (const RawEntry& entry : raw_.entries) by_key_.emplace(entry.key, &entry);
  }
  const auto found = by_key_.find(key);
  return found == by_key_.end() ? nullptr : found->second;
}

std::optional<GenericEntry> BibEntryReader::read(std::size_t index) {
  const RawEntry& raw = raw_.entries[index];
  // An @xdata entry skips `define_up_to`; the next entry read catches up on the definitions.
  if (equals_ignore_ascii_case(raw.kind, "xdata")) return std::nullopt;
  define_up_to(raw.span.start);

  GenericEntry entry;
  entry.key = std::string(raw.key);
  read_entry_type(entry, raw.kind, state_);

  // Most entries link to none; only the others are gathered into a list.
  std::vector<FieldSource> sources;
  // Only crossref and xdata trigger the merge; other link fields are read as ordinary fields.
  bool linked = false;
  for (const RawField& field : raw.fields) {
    linked = linked || equals_ignore_ascii_case(field.name, "crossref") ||
             equals_ignore_ascii_case(field.name, "xdata");
  }
  if (linked) {
    std::vector<const RawEntry*> xdata;
    const RawEntry* parent = nullptr;
    for (const RawField& field : raw.fields) {
      if (equals_ignore_ascii_case(field.name, "xdata")) {
        const std::string keys = expand(field.name, field.pieces());
        for (std::string_view key : split_keys(keys)) {
          const RawEntry* target = find_entry(key);
          // Keys naming no entry, or the entry itself, are dropped without a warning.
          if (target != nullptr && target != &raw) xdata.push_back(target);
        }
        continue;  // the @xdata entries are not written, so neither is the link
      }
      if (equals_ignore_ascii_case(field.name, "crossref")) {
        const RawEntry* target = find_entry(trim_unicode(expand(field.name, field.pieces())));
        if (target != &raw) parent = target;
      }
      // The crossref field itself stays in the entry's own fields.
      sources.push_back({field.name, field.pieces()});
    }
    // `sources` grows as fields are taken over, so the entry's own fields win, then the xdata
    // entries in the order listed, then the parent.
    const auto lacks = [&sources](std::string_view name) {
      for (const FieldSource& source : sources) {
        if (equals_ignore_ascii_case(source.name, name)) return false;
      }
      return true;
    };
    for (const RawEntry* data : xdata) {
      for (const RawField& field : data->fields) {
        if (!is_link_field(field.name) && lacks(field.name)) {
          sources.push_back({field.name, field.pieces()});
        }
      }
    }
    if (parent != nullptr) {
      // The title of the proceedings or collection is the book title of a
      // paper or chapter in it, as BibTeX styles and biblatex take it.
      const bool part_of_book = entry.entry_type == EntryType::InProceedings ||
                                entry.entry_type == EntryType::InCollection;
      for (const RawField& field : parent->fields) {
        std::string_view name = field.name;
        // Renaming before `lacks` means a paper that already has a booktitle keeps it and drops
        // the parent's title.
        if (part_of_book && equals_ignore_ascii_case(name, "title")) name = "booktitle";
        if (!is_link_field(name) && lacks(name)) sources.push_back({name, field.pieces()});
      }
    }
  }

  const bool article = entry.entry_type == EntryType::Article;
  const auto add = [&](std::string_view name, std::span<const ValuePiece> pieces) {
    std::string value = expand(name, pieces);
    add_bibtex_field(entry, equals_ignore_ascii_case(name, "journaltitle") ? "journal" : name,
                     std::move(value), state_.dialect);
    // A reference to the field just appended, so changing `key` here changes the entry's copy.
    auto& [key, text] = entry.fields.back();
    if (key.kind == FieldKind::DatePublished) {
      // "1984/1986" sets the date to the start 1984, while the field text stays "1984/1986".
      if (const auto range = parse_date_range(text)) entry.date = range->start;
    } else if (key.kind == FieldKind::Unknown) {
      if (key.name == "subtitle") {
        key = FieldKind::Subtitle;
      } else if (key.name == "number" && article && !has_field(raw, "issue")) {
        key = FieldKind::Issue;
      }
    }
  };
  // Both branches add fields in the same order: the entry's own fields first, then the ones taken
  // over.
  if (linked) {
    for (const FieldSource& source : sources) add(source.name, source.pieces);
  } else {
    for (const RawField& field : raw.fields) add(field.name, field.pieces());
  }
  return entry;
}

}  // namespace citeforge
