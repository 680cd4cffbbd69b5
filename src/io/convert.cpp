#include "io/convert.hpp"

#include <utility>

#include "io/bib_entries.hpp"
#include "io/biblatex.hpp"
#include "io/bibtex.hpp"
#include "io/csl_json.hpp"
#include "io/ris.hpp"
#include "text/edit.hpp"

namespace citeforge {

namespace {
// Text is passed on in pieces of about this size.
constexpr std::size_t kPiece = 1 << 16;
}  // namespace

ConvertRenderer::ConvertRenderer(FileFormat format, Dialect dialect, FormatConfig layout,
                                 ByteSink& sink)
    : format_(format), dialect_(dialect), layout_(std::move(layout)), sink_(sink) {
  pending_.reserve(2 * kPiece);
  if (format_ == FileFormat::CslJson) pending_.push_back('[');
}

Result<void> ConvertRenderer::add(GenericEntry entry) {
  if (format_ == FileFormat::CslJson) {
    pending_ += first_ ? "\n  " : ",\n  ";
    first_ = false;
    if (!append_csl_json_object(pending_, to_csl_entry(std::move(entry)), 1)) {
      return fail("csl_json(): Failed to convert data to JSON");
    }
  } else {
    if (!first_) pending_ += '\n';
    first_ = false;
    if (format_ == FileFormat::Ris) {
      pending_ += write_ris_entry(entry, ris_skipped_names_);
    } else if (dialect_ == Dialect::BibLaTeX) {
      pending_ += write_biblatex(entry, layout_);
    } else {
      pending_ += write_bibtex(entry, layout_);
    }
    if (!pending_.ends_with('\n')) pending_ += '\n';
  }
  pass_on(false);
  return {};
}

bool ConvertRenderer::finish() {
  if (format_ == FileFormat::CslJson) pending_ += first_ ? "]\n" : "\n]\n";
  pass_on(true);
  return !sink_failed_;
}

void ConvertRenderer::pass_on(bool all) {
  if (!all && pending_.size() < kPiece) return;
  if (!sink_failed_ && !sink_.write(pending_)) sink_failed_ = true;
  pending_.clear();
}

Result<int> run_convert_command(const std::filesystem::path& input,
                                const std::filesystem::path& output, const ConfigLayers& base,
                                CommandIo io) {
  return run_convert_command(input, output, base, io, ConvertSource{});
}

Result<int> run_convert_command(const std::filesystem::path& input,
                                const std::filesystem::path& output, const ConfigLayers& base,
                                CommandIo /*io*/, const ConvertSource& source) {
  auto text = source.text != nullptr ? Result<std::string>(*source.text) : read_bib_file(input);
  if (!text) return std::unexpected(std::move(text.error()));
  const auto input_format =
      source.format ? Result<FileFormat>(*source.format) : format_of_path(input);
  if (!input_format) return std::unexpected(input_format.error());
  const Dialect input_dialect = source.dialect.value_or(dialect_of_path(input));
  const auto output_format = format_of_path(output);
  if (!output_format) return std::unexpected(output_format.error());

  // Only a .bib output is laid out, so only then does the configuration count.
  FormatConfig layout;
  if (*output_format == FileFormat::Bib) {
    auto config = resolve_config(base);
    if (!config) return std::unexpected(std::move(config.error()));
    layout = std::move(config->format);
  }
  // Created before the work, so that an output directory that cannot be
  // written to fails at once; removed again on every way out but the commit.
  auto temp = WorkingDirTempFile::create_in(output.parent_path());
  if (!temp) return std::unexpected(std::move(temp.error()));
  ConvertRenderer renderer(*output_format, dialect_of_path(output), std::move(layout),
                           temp->sink());

  // Entries are rendered as they are read so that a large .bib file is never
  // held as entry records all at once.
  switch (*input_format) {
    case FileFormat::Bib: {
      auto raw = parse_raw(*text);
      if (!raw) return std::unexpected(std::move(raw.error()));
      BibEntryReader reader(*text, *raw, input_dialect);
      for (std::size_t i = 0; i < raw->entries.size(); ++i) {
        std::optional<GenericEntry> entry = reader.read(i);
        if (!entry) continue;
        if (auto added = renderer.add(std::move(*entry)); !added) {
          return std::unexpected(std::move(added.error()));
        }
      }
      break;
    }
    case FileFormat::CslJson: {
      auto entries = read_csl_json(*text);
      if (!entries) return std::unexpected(std::move(entries.error()));
      for (GenericEntry& entry : *entries) {
        if (auto added = renderer.add(std::move(entry)); !added) {
          return std::unexpected(std::move(added.error()));
        }
      }
      break;
    }
    case FileFormat::Ris:
      for (GenericEntry& entry : parse_ris(*text)) {
        if (auto added = renderer.add(std::move(entry)); !added) {
          return std::unexpected(std::move(added.error()));
        }
      }
      break;
  }

  // A failed write is remembered by the file's sink and reported by commit.
  (void)renderer.finish();
  if (auto committed = temp->commit(output); !committed) {
    return std::unexpected(std::move(committed.error()));
  }
  return 0;
}

}  // namespace citeforge
