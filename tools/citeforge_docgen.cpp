// Build-time generator: writes the manual page and the bash, zsh and fish
// completions of citeforge into the directory given, from the same
// command-line definition the program parses with.
#include <filesystem>
#include <iostream>
#include <string>

#include "app/cli_docs.hpp"
#include "base/error.hpp"
#include "text/edit.hpp"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: citeforge_docgen OUTPUT_DIR\n";
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  std::error_code error;
  std::filesystem::create_directories(dir, error);
  if (error) {
    std::cerr << "citeforge_docgen: cannot create " << dir.string() << ": " << error.message()
              << "\n";
    return 1;
  }
  for (const citeforge::CliDoc doc : {citeforge::CliDoc::Man, citeforge::CliDoc::Bash,
                                      citeforge::CliDoc::Zsh, citeforge::CliDoc::Fish}) {
    const std::filesystem::path file =
        dir / std::string(citeforge::kCliDocFiles[static_cast<std::size_t>(doc)]);
    if (auto written = citeforge::write_file_atomically(file, citeforge::cli_doc(doc)); !written) {
      std::cerr << "citeforge_docgen: " << citeforge::render_error_report(written.error()) << "\n";
      return 1;
    }
  }
  return 0;
}
