/*
 * Runs the `doi-to` command by resolving the configuration, opening the online client, fetching
 * the DOI's metadata record, turning it into a generic entry and rendering that entry in the
 * requested format. Each step that fails ends the command with its error, so nothing is printed
 * unless every step succeeds.
 */
#include "sync/doi_to.hpp"

#include <string>
#include <utility>

#include "io/biblatex.hpp"
#include "io/bibtex.hpp"
#include "io/csl_json.hpp"
#include "io/ris.hpp"
#include "sync/doi_lookup.hpp"
#include "sync/normalize.hpp"
#include "sync/record.hpp"

namespace citeforge::sync {

Result<int> run_doi_to_command(OutputFormat format, std::string_view doi, const ConfigLayers& base,
                               CommandIo io, net::OnlineSettings online) {
  Result<CFConfig> config = resolve_config(base);
  if (!config) return std::unexpected(std::move(config.error()));
  Result<net::OnlineClient> client = net::open_online_client(std::move(online));
  if (!client) return std::unexpected(std::move(client.error()));
  Result<MetadataRecord> record = fetch_doi_metadata(*client, doi, config->sync);
  if (!record) return std::unexpected(std::move(record.error()));
  GenericEntry entry = record_to_generic_entry(*record);

  std::string text;
  switch (format) {
    case OutputFormat::Biblatex:
      normalize_entry(entry, config->lint, /*biblatex=*/true);
      text = write_biblatex(entry, config->format);
      break;
    case OutputFormat::Bibtex:
      normalize_entry(entry, config->lint, /*biblatex=*/false);
      text = write_bibtex(entry, config->format);
      break;
    // CSL-JSON and RIS output take the entry without `normalize_entry`. Only the two .bib writers
    // normalise it first, with the dialect flag matching the writer.
    case OutputFormat::CslJson: {
      Result<std::string> json = write_csl_json_object(to_csl_entry(std::move(entry)));
      if (!json) return std::unexpected(std::move(json.error()));
      text = std::move(*json);
      break;
    }
    case OutputFormat::Ris:
      text = write_ris_entry(entry);
      break;
  }
  // The rendered text is written only after rendering has succeeded, and every format returns exit
  // code 0.
  io.out << text << "\n";
  return 0;
}

}  // namespace citeforge::sync
