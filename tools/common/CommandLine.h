// The tools' command lines, on CLI11: options whose every occurrence is
// handed to the program as it is parsed, so that repeated options (and
// input options given for the same pass) apply in the order of the command
// line, and the parse that ends a program with its own exit codes. CLI11
// reports errors by exception; they stay inside ParseCommandLine. The app
// is the caller's.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace CLI {
class App;
class Option;
} // namespace CLI

// Takes one occurrence's value; false with what is wrong with it in
// `problem`.
using TakeValue = std::function<bool(const std::string& value, std::string& problem)>;

// Adds an option with one value (VALUE names it in the help). Each
// occurrence is taken as it is parsed; a refusal ends the parse with
// "NAME VALUE: problem".
CLI::Option* AddValueOption(CLI::App& app, const std::string& name, const std::string& valueName,
                            const std::string& description, TakeValue take);

// Parses the command line. True when the program goes on; false when it
// ends here with `exitCode`: 0 after --help printed the help on standard
// output, `badArgumentsExit` after the problem (after the program's name)
// and a pointer to --help went to standard error.
bool ParseCommandLine(CLI::App& app, int argc, char** argv, int badArgumentsExit, int& exitCode);

// Reports a problem found after the parse as ParseCommandLine reports its
// own; returns `badArgumentsExit`.
int RefuseArguments(const CLI::App& app, const std::string& problem, int badArgumentsExit);

// Help texts are wrapped to this many columns.
inline constexpr std::size_t HelpWidth = 80;

// The text broken between words (and at its own line feeds) into lines of
// at most `width` columns, a longer word standing alone: the first line
// continues something `indent` columns wide, and every other line starts
// with `indent` spaces. Runs of spaces become one; no final line feed.
std::string WrapText(std::string_view text, std::size_t width, std::size_t indent);
