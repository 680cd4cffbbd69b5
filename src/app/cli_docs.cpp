/*
 * Turns the parser's own command-line definition into a manual page and bash, zsh and fish
 * completion scripts. program_description walks the CLI11 App through describe_command into a
 * DocCommand tree of options, positionals and subcommands, each with names, value name, allowed
 * values and default read back from CLI11. Each generator then walks that tree, with
 * for_each_command giving a parents-before-children order over every subcommand below the root.
 * cli_doc_from maps a name to a CliDoc, and cli_doc rebuilds the tree on every call before
 * rendering. Options and subcommands in an empty group are treated as hidden and left out.
 */
#include "app/cli_docs.hpp"

#include <fmt/format.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <iterator>
#include <vector>

#include "app/cli.hpp"

namespace citeforge {
namespace {

// The command line as the texts need it, read from the parser's definition.
struct DocArgument {
  std::vector<std::string> short_names;  // without the dash: "q"
  std::vector<std::string> long_names;   // without the dashes: "quiet"
  // Left empty by read_type_name when the type name yields no name and the argument is not
  // positional; such an option is then rendered as a flag.
  std::string value_name;                // empty for a flag
  std::vector<std::string> values;       // the allowed values, when the definition lists them
  std::string help;
  std::string default_value;
  bool required = false;
  // Set from get_items_expected_max above 1, as for the vector-bound INPUT_FILE of format and
  // check.
  bool repeats = false;  // a positional that takes every remaining word

  [[nodiscard]] bool flag() const { return value_name.empty(); }
  // A value that names a file: the definition calls such values "…_FILE".
  [[nodiscard]] bool file() const { return value_name.ends_with("FILE"); }
};

struct DocCommand {
  // Primary names only, root first; aliases are kept apart in `aliases`.
  std::vector<std::string> path;  // {"cache", "dir"}; empty for the program itself
  std::vector<std::string> aliases;
  std::string description;
  std::vector<DocArgument> options;
  std::vector<DocArgument> positionals;
  std::vector<DocCommand> commands;

  // With " ", {"cache", "dir"} becomes "cache dir" and the program's empty path becomes "", which
  // the bash script uses as its command keys.
  [[nodiscard]] std::string joined_path(std::string_view separator) const {
    return fmt::format("{}", fmt::join(path, separator));
  }
  // Every name a word may take to select this command.
  [[nodiscard]] std::vector<std::string> names() const {
    // path.back() needs a non-empty path, so this is only called on subcommands, never on the
    // program itself.
    std::vector<std::string> all{path.back()};
    all.insert(all.end(), aliases.begin(), aliases.end());
    return all;
  }
};

// The type name of an option with a list of values reads
// "NAME:{a,b,c}" (or just "{a,b,c}"): the name and the values.
void read_type_name(const CLI::Option& option, DocArgument& argument) {
  // Examples: "MODE:{merge,override}" gives values {merge, override} and name "MODE";
  // "{biblatex,bibtex,csl-json,ris}" gives an empty name, which a positional replaces by its own
  // name; "NAME" has neither ':' nor '{', so the whole text is the name.
  const std::string type = option.get_type_name();
  const std::size_t open = type.rfind('{');
  const std::size_t close = type.rfind('}');
  if (open != std::string::npos && close != std::string::npos && open < close) {
    // Takes the text between the last '{' and the last '}'.
    std::string_view list = std::string_view(type).substr(open + 1, close - open - 1);
    while (!list.empty()) {
      const std::size_t comma = list.find(',');
      argument.values.emplace_back(list.substr(0, comma));
      // The piece after the last comma ends the loop; two commas in a row would give an empty
      // value.
      list = comma == std::string_view::npos ? std::string_view{} : list.substr(comma + 1);
    }
  }
  // With neither ':' nor '{', min gives npos and substr takes the whole type name.
  std::string name = type.substr(0, std::min(type.find(':'), type.find('{')));
  if (name.empty() && option.get_positional()) name = option.get_name();
  argument.value_name = name;
}

DocCommand describe_command(const CLI::App& app, std::vector<std::string> path) {
  DocCommand command;
  command.path = std::move(path);
  command.aliases = app.get_aliases();
  command.description = app.get_description();
  // get_options also returns the help and version flags, so they are documented like any other
  // option.
  for (const CLI::Option* option : app.get_options()) {
    if (option->get_group().empty()) continue;  // hidden
    DocArgument argument;
    argument.help = option->get_description();
    argument.default_value = option->get_default_str();
    argument.required = option->get_required();
    argument.repeats = option->get_items_expected_max() > 1;
    // Positionals have no short or long names; their value name comes from read_type_name, falling
    // back to the option's name.
    if (!option->nonpositional()) {
      read_type_name(*option, argument);
      command.positionals.push_back(std::move(argument));
      continue;
    }
    argument.short_names = option->get_snames();
    argument.long_names = option->get_lnames();
    // A type size of 0 marks a flag; read_type_name is skipped so value_name stays empty and
    // flag() is true.
    if (option->get_type_size() != 0) read_type_name(*option, argument);
    command.options.push_back(std::move(argument));
  }
  // With a filter, CLI11 returns every defined subcommand, not only the ones parsed, unlike the
  // call in innermost_command.
  for (const CLI::App* sub : app.get_subcommands([](const CLI::App*) { return true; })) {
    if (sub->get_group().empty()) continue;  // hidden
    std::vector<std::string> sub_path = command.path;
    sub_path.push_back(sub->get_name());
    command.commands.push_back(describe_command(*sub, std::move(sub_path)));
  }
  return command;
}

DocCommand program_description() {
  DocCommand program;
  // The App exists only inside the callback, so the description is copied into `program` before it
  // returns.
  with_command_line_definition([&](const CLI::App& app) { program = describe_command(app, {}); });
  return program;
}

// Every command below `command`, depth first, parents before children.
void for_each_command(const DocCommand& command, const auto& visit) {
  // The root itself is never visited; callers that need it add it themselves, as bash_completion,
  // zsh_completion and fish_completion do.
  for (const DocCommand& sub : command.commands) {
    visit(sub);
    for_each_command(sub, visit);
  }
}

std::string doc_join(const std::vector<std::string>& words, std::string_view separator = " ") {
  return fmt::format("{}", fmt::join(words, separator));
}

// "-q", "--quiet": every spelling of an option.
std::vector<std::string> option_spellings(const DocArgument& option) {
  std::vector<std::string> all;
  for (const std::string& name : option.short_names) all.push_back("-" + name);
  for (const std::string& name : option.long_names) all.push_back("--" + name);
  return all;
}

// ---------------------------------------------------------------- manual page

// Text for roff: backslashes and minus signs escaped, no line taken for a
// request.
std::string roff(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (c == '\\') {
      out += "\\e";
    } else if (c == '-') {
      out += "\\-";
    } else {
      out += c;
    }
    if (c == '\n') out += "\\&";
  }
  if (out.starts_with('.') || out.starts_with('\'')) out.insert(0, "\\&");
  return out;
}

// Examples: "citeforge sync [OPTIONS] [INPUT_FILE]" for an optional positional and "citeforge
// format [OPTIONS] INPUT_FILE..." for a repeating one.
std::string man_usage(const DocCommand& command) {
  std::string usage = "citeforge";
  for (const std::string& word : command.path) usage += " " + word;
  if (!command.options.empty()) usage += " [OPTIONS]";
  if (!command.commands.empty()) usage += " COMMAND";
  for (const DocArgument& positional : command.positionals) {
    usage += positional.required ? " " + positional.value_name : " [" + positional.value_name + "]";
    if (positional.repeats) usage += "...";
  }
  return usage;
}

// One .TP item: the tag line holds the positional's name in italics, or the bold spellings
// followed by an italic value name; the help, listed values and default form the body.
void man_argument(std::string& out, const DocArgument& argument) {
  out += ".TP\n";
  if (argument.short_names.empty() && argument.long_names.empty()) {
    out += fmt::format("\\fI{}\\fR\n", roff(argument.value_name));
  } else {
    std::vector<std::string> names;
    for (const std::string& spelling : option_spellings(argument)) {
      names.push_back(fmt::format("\\fB{}\\fR", roff(spelling)));
    }
    out += doc_join(names, ", ");
    if (!argument.flag()) out += fmt::format(" \\fI{}\\fR", roff(argument.value_name));
    out += "\n";
  }
  out += roff(argument.help);
  if (!argument.values.empty()) {
    out += fmt::format(". Values: {}", roff(doc_join(argument.values, ", ")));
  }
  if (!argument.default_value.empty()) {
    out += fmt::format(". Default: {}", roff(argument.default_value));
  }
  out += "\n";
}

void man_command(std::string& out, const DocCommand& command) {
  // The subsection title is the command's usage line, followed by its description.
  out += fmt::format(".SS \"{}\"\n{}\n", roff(man_usage(command)), roff(command.description));
  if (!command.aliases.empty()) {
    out += fmt::format(".PP\nAlso called: {}.\n", roff(doc_join(command.aliases, ", ")));
  }
  for (const DocArgument& positional : command.positionals) man_argument(out, positional);
  for (const DocArgument& option : command.options) man_argument(out, option);
  if (!command.commands.empty()) {
    std::vector<std::string> names;
    for (const DocCommand& sub : command.commands) names.push_back(sub.path.back());
    out += fmt::format(".PP\nCommands: {}.\n", roff(doc_join(names, ", ")));
  }
}

// Fixed prose surrounds the generated parts; CITEFORGE_VERSION is inserted into the .TH line.
std::string man_page(const DocCommand& program) {
  std::string out = fmt::format(
      ".\\\" The manual page of citeforge, generated from its command-line definition.\n"
      ".TH CITEFORGE 1 \"\" \"citeforge {}\" \"User Commands\"\n"
      ".SH NAME\n"
      "citeforge \\- keep BibTeX and BibLaTeX bibliographies in order\n"
      ".SH SYNOPSIS\n"
      ".B citeforge\n"
      ".RI [ OPTIONS ] \" COMMAND \" [ ARGUMENTS ]\n"
      ".SH DESCRIPTION\n"
      "citeforge formats BibTeX and BibLaTeX files into one canonical layout, checks them "
      "against a catalogue of rules and fixes what the rules can fix, brings entries up to "
      "date from online bibliographic sources, converts between BibTeX/BibLaTeX, RIS and "
      "CSL\\-JSON, and prints the entry of a DOI. Files are only ever replaced whole, through "
      "a temporary file and a rename.\n"
      ".PP\n"
      "Settings come from built\\-in defaults, the nearest \\fBciteforge.toml\\fR found from the "
      "working directory upward, and a block of comment lines beginning "
      "\\fB// citeforge:\\fR at the top of a bibliography.\n"
      ".SH OPTIONS\n",
      CITEFORGE_VERSION);
  // The program's own options, such as help and version, go under OPTIONS; each subcommand at any
  // depth gets a subsection under COMMANDS.
  for (const DocArgument& option : program.options) man_argument(out, option);
  out += ".SH COMMANDS\n";
  for_each_command(program, [&](const DocCommand& command) { man_command(out, command); });
  out +=
      ".SH EXIT STATUS\n"
      ".TP\n0\nSuccess.\n"
      ".TP\n1\nAn error, or a reporting mode found something (\\fBformat \\-\\-check\\fR would "
      "change a file, \\fBcheck\\fR found problems, \\fBautosync \\-\\-check\\fR would update).\n"
      ".TP\n2\nA command\\-line usage error.\n"
      ".TP\n130\nThe user aborted an interactive screen.\n"
      ".SH FILES\n"
      ".TP\n\\fBciteforge.toml\\fR\nSettings, searched from the working directory upward.\n"
      ".TP\n\\fB$XDG_CACHE_HOME/citeforge\\fR, \\fB~/.cache/citeforge\\fR\n"
      "The cache of online answers.\n";
  return out;
}

// ---------------------------------------------------------------- bash

std::string bash_words(const std::vector<std::string>& words) {
  return fmt::format("COMPREPLY=($(compgen -W \"{}\" -- \"$cur\"))", doc_join(words));
}

// What completes a value: its listed values, file names, or nothing.
std::string bash_value(const DocArgument& argument) {
  if (!argument.values.empty()) return bash_words(argument.values);
  if (argument.file()) return "COMPREPLY=($(compgen -f -- \"$cur\"))";
  return "COMPREPLY=()";
}

// The generated function first scans the typed words to find the selected command and how many
// positionals follow it, then completes an option's value from the previous word, then option
// names after a '-', and last a subcommand or positional by its index.
std::string bash_completion(const DocCommand& program) {
  // The program comes first in `all` so its subcommands and options get patterns too.
  std::vector<const DocCommand*> all{&program};
  for_each_command(program, [&](const DocCommand& command) { all.push_back(&command); });

  std::string out =
      "# bash completion for citeforge, generated from its command-line definition.\n"
      "_citeforge() {\n"
      "    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}\n"
      "    local command='' word i positionals=0 skip=0\n"
      "    COMPREPLY=()\n"
      "    # The command the words so far select, and how many positional\n"
      "    # arguments follow it.\n"
      "    for ((i = 1; i < COMP_CWORD; i++)); do\n"
      "        word=${COMP_WORDS[i]}\n"
      "        if ((skip)); then skip=0; continue; fi\n"
      "        case \"$command/$word\" in\n";
  // Patterns are "parent path/word": "/sync" and "/up" set command to "sync", "cache/dir" sets
  // "cache dir"; positionals restarts at 0 under each new command.
  for (const DocCommand* parent : all) {
    for (const DocCommand& sub : parent->commands) {
      std::vector<std::string> patterns;
      for (const std::string& name : sub.names()) {
        patterns.push_back(fmt::format("\"{}/{}\"", parent->joined_path(" "), name));
      }
      out += fmt::format("            {}) command=\"{}\"; positionals=0; continue ;;\n",
                         doc_join(patterns, "|"), sub.joined_path(" "));
    }
  }
  // After an option that takes a value, the next word is skipped so the value counts neither as a
  // command nor as a positional.
  std::vector<std::string> valued;
  for (const DocCommand* command : all) {
    for (const DocArgument& option : command->options) {
      if (option.flag()) continue;
      for (const std::string& spelling : option_spellings(option)) {
        valued.push_back(fmt::format("\"{}/{}\"", command->joined_path(" "), spelling));
      }
    }
  }
  if (!valued.empty()) {
    out += fmt::format("            {}) skip=1; continue ;;\n", doc_join(valued, "|"));
  }
  out +=
      "        esac\n"
      "        [[ $word == -* ]] || positionals=$((positionals + 1))\n"
      "    done\n"
      "    case \"$command/$prev\" in\n";
  for (const DocCommand* command : all) {
    for (const DocArgument& option : command->options) {
      if (option.flag()) continue;
      std::vector<std::string> patterns;
      for (const std::string& spelling : option_spellings(option)) {
        patterns.push_back(fmt::format("\"{}/{}\"", command->joined_path(" "), spelling));
      }
      out +=
          fmt::format("        {}) {}; return ;;\n", doc_join(patterns, "|"), bash_value(option));
    }
  }
  out +=
      "    esac\n"
      "    if [[ $cur == -* ]]; then\n"
      "        case \"$command\" in\n";
  // Only the options of the selected command itself are offered, not those of its parents.
  for (const DocCommand* command : all) {
    std::vector<std::string> words;
    for (const DocArgument& option : command->options) {
      for (const std::string& spelling : option_spellings(option)) words.push_back(spelling);
    }
    out += fmt::format("            \"{}\") {} ;;\n", command->joined_path(" "), bash_words(words));
  }
  out +=
      "        esac\n"
      "        return\n"
      "    fi\n"
      "    case \"$command/$positionals\" in\n";
  // A command with subcommands offers their names at index 0, and its positionals, if any, are not
  // listed.
  for (const DocCommand* command : all) {
    if (!command->commands.empty()) {
      std::vector<std::string> names;
      for (const DocCommand& sub : command->commands) names.push_back(sub.path.back());
      out += fmt::format("        \"{}/0\") {} ;;\n", command->joined_path(" "), bash_words(names));
      continue;
    }
    // Example: format's repeating INPUT_FILE gives the pattern "format/0"|"format/"*, so any later
    // index offers files too.
    for (std::size_t index = 0; index < command->positionals.size(); ++index) {
      const DocArgument& positional = command->positionals[index];
      // A positional that takes all remaining words matches every later index.
      out += fmt::format("        \"{}/{}\"{}) {} ;;\n", command->joined_path(" "), index,
                         positional.repeats ? "|\"" + command->joined_path(" ") + "/\"*" : "",
                         bash_value(positional));
    }
  }
  out +=
      "    esac\n"
      "}\n"
      "complete -o filenames -F _citeforge citeforge\n";
  return out;
}

// ---------------------------------------------------------------- zsh

// `text` inside single quotes.
std::string single_quoted(std::string_view text) {
  // A quote becomes '\'' (close, escaped quote, reopen), e.g. it's gives 'it'\''s'.
  std::string out = "'";
  for (const char c : text) {
    if (c == '\'') {
      out += "'\\''";
    } else {
      out += c;
    }
  }
  return out + "'";
}

// An option description for `_arguments`: brackets and backslashes escaped.
std::string zsh_description(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (c == '[' || c == ']' || c == '\\') out += '\\';
    out += c;
  }
  return out;
}

// The lone space is an action with nothing to complete, so no file names are offered for that
// value.
std::string zsh_action(const DocArgument& argument) {
  if (!argument.values.empty()) return "(" + doc_join(argument.values) + ")";
  if (argument.file()) return "_files";
  return " ";
}

// Example: {"doi-to"} gives "_citeforge_doi_to"; the program gives "_citeforge".
std::string zsh_function(const DocCommand& command) {
  std::string name = "_citeforge";
  for (const std::string& word : command.path) name += "_" + word;
  std::replace(name.begin(), name.end(), '-', '_');
  return name;
}

std::string zsh_argument_specs(const DocCommand& command) {
  std::string out;
  for (const DocArgument& option : command.options) {
    const std::vector<std::string> names = option_spellings(option);
    // Help and version end the run: nothing else is offered after them.
    const bool ends_run = option.long_names == std::vector<std::string>{"help"} ||
                          option.long_names == std::vector<std::string>{"version"};
    // An option excludes its own spellings so it is not offered again; help and version exclude
    // all options and arguments.
    const std::string exclusions = ends_run ? "(- *)" : "(" + doc_join(names) + ")";
    // Several spellings form an unquoted brace group that zsh expands into one spec per spelling,
    // e.g. {-q,--quiet}.
    const std::string spelled =
        names.size() == 1 ? names.front() : "{" + doc_join(names, ",") + "}";
    std::string argument = fmt::format("{}{}{}", single_quoted(exclusions), spelled,
                                   single_quoted("[" + zsh_description(option.help) + "]"));
    if (!option.flag()) {
      argument += single_quoted(fmt::format(":{}:{}", option.value_name, zsh_action(option)));
    }
    out += " \\\n    " + argument;
  }
  return out;
}

void zsh_command(std::string& out, const DocCommand& command) {
  out += zsh_function(command) + "() {\n";
  if (command.commands.empty()) {
    out += "  _arguments -s -S" + zsh_argument_specs(command);
    for (const DocArgument& positional : command.positionals) {
      // "*" repeats, "" is required and ":" optional, giving e.g. ':INPUT_FILE:_files' or
      // '::INPUT_FILE:_files'.
      const std::string_view kind = positional.repeats ? "*" : positional.required ? "" : ":";
      out += " \\\n    " + single_quoted(fmt::format("{}:{}:{}", kind, positional.value_name,
                                                     zsh_action(positional)));
    }
    out += "\n}\n\n";
    return;
  }
  // A command with subcommands uses _arguments states: the first word is chosen from the described
  // names, and the remaining words go to the subcommand's function, selected by $line[1] under any
  // of its names.
  out += "  local curcontext=\"$curcontext\" state line\n";
  out += "  _arguments -C" + zsh_argument_specs(command) +
         " \\\n    '1: :->command' \\\n    '*:: :->arguments'\n";
  out += "  case $state in\n    command)\n      local -a commands\n      commands=(";
  for (const DocCommand& sub : command.commands) {
    std::string description;
    // A colon is escaped because _describe splits each entry into name and description at its
    // first colon.
    for (const char c : sub.description) {
      if (c == ':') description += '\\';
      description += c;
    }
    out += "\n        " + single_quoted(sub.path.back() + ":" + description);
  }
  out += "\n      )\n      _describe -t commands 'command' commands ;;\n";
  out += "    arguments)\n      case $line[1] in\n";
  for (const DocCommand& sub : command.commands) {
    out += fmt::format("        {}) {} ;;\n", doc_join(sub.names(), "|"), zsh_function(sub));
  }
  out += "      esac ;;\n  esac\n}\n\n";
}

std::string zsh_completion(const DocCommand& program) {
  std::string out =
      "#compdef citeforge\n"
      "# zsh completion for citeforge, generated from its command-line definition.\n\n";
  // The subcommand functions come first and the program's _citeforge last; the closing lines
  // either run it at once or register it for citeforge.
  for_each_command(program, [&](const DocCommand& command) { zsh_command(out, command); });
  zsh_command(out, program);
  out +=
      "if [ \"$funcstack[1]\" = \"_citeforge\" ]; then\n"
      "  _citeforge \"$@\"\n"
      "else\n"
      "  compdef _citeforge citeforge\n"
      "fi\n";
  return out;
}

// ---------------------------------------------------------------- fish

// `text` inside single quotes, fish style.
std::string fish_quoted(std::string_view text) {
  std::string out = "'";
  for (const char c : text) {
    if (c == '\'' || c == '\\') out += '\\';
    out += c;
  }
  return out + "'";
}

// The condition under which words of `command` are offered: its path has
// been typed, and none of its subcommands yet.
std::string fish_condition(const DocCommand& command) {
  // Examples: the program gives "__fish_use_subcommand"; sync gives "__fish_seen_subcommand_from
  // sync update up"; cache gives "__fish_seen_subcommand_from cache; and not
  // __fish_seen_subcommand_from dir clear".
  std::vector<std::string> parts;
  if (command.path.empty()) {
    parts.emplace_back("__fish_use_subcommand");
  }
  // Each word of the path, under any of its names. The names of the parent
  // commands are read from the path alone; aliases only exist at the top.
  for (std::size_t depth = 0; depth < command.path.size(); ++depth) {
    parts.push_back("__fish_seen_subcommand_from " + command.path[depth] +
                    (depth + 1 == command.path.size() && !command.aliases.empty()
                         ? " " + doc_join(command.aliases)
                         : ""));
  }
  if (!command.path.empty() && !command.commands.empty()) {
    std::vector<std::string> names;
    for (const DocCommand& sub : command.commands) {
      for (const std::string& name : sub.names()) names.push_back(name);
    }
    parts.push_back("not __fish_seen_subcommand_from " + doc_join(names));
  }
  return fish_quoted(doc_join(parts, "; and "));
}

// A value with listed values offers just those (-x -a), a file value requires an argument and
// offers files (-r -F), and any other value takes an argument with nothing offered (-x).
void fish_command(std::string& out, const DocCommand& command) {
  const std::string condition = fish_condition(command);
  for (const DocArgument& option : command.options) {
    std::string line = "complete -c citeforge -n " + condition;
    for (const std::string& name : option.short_names) line += " -s " + name;
    for (const std::string& name : option.long_names) line += " -l " + name;
    if (!option.flag()) {
      if (!option.values.empty()) {
        line += " -x -a " + fish_quoted(doc_join(option.values));
      } else {
        line += option.file() ? " -r -F" : " -x";
      }
    }
    out += line + " -d " + fish_quoted(option.help) + "\n";
  }
  for (const DocCommand& sub : command.commands) {
    out += fmt::format("complete -c citeforge -n {} -a {} -d {}\n", condition,
                       fish_quoted(sub.path.back()), fish_quoted(sub.description));
  }
  for (const DocArgument& positional : command.positionals) {
    if (!positional.values.empty()) {
      // Offered until one of them is given.
      std::string guarded = condition;
      // fish_quoted always ends in a closing quote; dropping it lets one more clause go inside the
      // same quotes before it is closed again.
      guarded.pop_back();
      guarded += "; and not __fish_seen_subcommand_from " + doc_join(positional.values) + "'";
      out += fmt::format("complete -c citeforge -n {} -a {} -d {}\n", guarded,
                         fish_quoted(doc_join(positional.values)), fish_quoted(positional.help));
    } else if (positional.file()) {
      // File names are offered under the command's condition, undoing the program-wide -f for this
      // command's words.
      out += fmt::format("complete -c citeforge -n {} -F\n", condition);
    }
  }
}

std::string fish_completion(const DocCommand& program) {
  // "-f" turns off file completion everywhere, so file names appear only where a -F completion
  // brings them back.
  std::string out =
      "# fish completion for citeforge, generated from its command-line definition.\n"
      "complete -c citeforge -f\n";
  fish_command(out, program);
  for_each_command(program, [&](const DocCommand& command) { fish_command(out, command); });
  return out;
}

}  // namespace

std::optional<CliDoc> cli_doc_from(std::string_view name) {
  if (name == "man") return CliDoc::Man;
  if (name == "bash") return CliDoc::Bash;
  if (name == "zsh") return CliDoc::Zsh;
  if (name == "fish") return CliDoc::Fish;
  return std::nullopt;
}

// The tree is rebuilt on every call; the switch covers each CliDoc value, so the final return is
// reached only with a value outside the enumeration.
std::string cli_doc(CliDoc doc) {
  const DocCommand program = program_description();
  switch (doc) {
    case CliDoc::Man:
      return man_page(program);
    case CliDoc::Bash:
      return bash_completion(program);
    case CliDoc::Zsh:
      return zsh_completion(program);
    case CliDoc::Fish:
      return fish_completion(program);
  }
  return {};
}

}  // namespace citeforge
