/*
 * Reads a tool's command line through CLI11 and lays out the help and error texts it prints.
 * AddValueOption wraps a tool's own check of a value in a callback that throws when the check
 * refuses; ParseCommandLine catches that exception, like CLI11's own errors, and turns it into a
 * return value and an exit code. Options and commands have to be added before ParseCommandLine
 * runs. WrapText does the line breaking for the help.
 */
#include "tools/common/CommandLine.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <sstream>

namespace {

constexpr const char* HelpPointer = "Run with --help for more information.";

// Where the descriptions of options start in a help text.
constexpr std::size_t OptionColumn = 30;

// CLI11's help with the descriptions of the program and of every option
// wrapped to HelpWidth.
class WrappingFormatter : public CLI::Formatter {
public:
    WrappingFormatter() { column_width(OptionColumn); }

    std::string make_description(const CLI::App* app) const override
    {
        std::string description = CLI::Formatter::make_description(app);
        return description.empty() ? description : WrapText(description, HelpWidth, 0) + "\n";
    }

    // With HelpWidth 80 and OptionColumn 30, 50 columns remain for a description.
    std::string make_option_desc(const CLI::Option* option) const override
    {
        // The formatter starts every line after the first at the column.
        return WrapText(CLI::Formatter::make_option_desc(option), HelpWidth - OptionColumn, 0);
    }
    // A command's line in its program's help, its description from the
    // column as an option's.
    std::string make_subcommand(const CLI::App* command) const override
    {
        std::stringstream line;
        CLI::detail::format_help(line, command->get_display_name(true),
                                 WrapText(command->get_description(), HelpWidth - OptionColumn, 0),
                                 OptionColumn);
        return line.str();
    }
};

std::string FailureMessage(const CLI::App* app, const CLI::Error& error)
{
    return app->get_name() + ": " + error.what() + "\n" + HelpPointer + "\n";
}

} // namespace

CLI::Option* AddValueOption(CLI::App& app, const std::string& name, const std::string& valueName,
                            const std::string& description, TakeValue take)
{
    // The callback stays in the app after this call returns, so it holds its own copies of the
    // name and the check.
    auto takeOrRefuse = [name, take = std::move(take)](const std::string& value) {
        std::string problem;
        if (!take(value, problem))
            throw CLI::ValidationError(name + " " + value + ": " + problem);
    };
    return app.add_option_function<std::string>(name, takeOrRefuse, description)
        ->type_name(valueName)
        ->trigger_on_parse();
}

bool ParseCommandLine(CLI::App& app, int argc, char** argv, int badArgumentsExit, int& exitCode)
{
    app.failure_message(FailureMessage);
    // A command took over its parent's formatter when it was added, so replacing the app's alone
    // would not reach it.
    app.formatter(std::make_shared<WrappingFormatter>());
    // Commands of the program show their help the same way.
    for (CLI::App* command : app.get_subcommands([](CLI::App*) { return true; }))
        command->formatter(app.get_formatter());
    try {
        app.parse(argc, argv);
    } catch (const CLI::Error& error) {
        // A request for help arrives here as an exception too, with the success code. Every other
        // CLI11 code becomes badArgumentsExit. After a successful parse exitCode is left as it
        // was.
        const int code = app.exit(error);
        exitCode = code == int(CLI::ExitCodes::Success) ? 0 : badArgumentsExit;
        return false;
    }
    return true;
}

int RefuseArguments(const CLI::App& app, const std::string& problem, int badArgumentsExit)
{
    std::fprintf(stderr, "%s: %s\n%s\n", app.get_name().c_str(), problem.c_str(), HelpPointer);
    return badArgumentsExit;
}

std::string WrapText(std::string_view text, std::size_t width, std::size_t indent)
{
    std::string wrapped;
    const std::string margin(indent, ' ');
    std::size_t column = indent;
    bool lineEmpty = true;
    for (std::size_t at = 0; at < text.size();) {
        if (text[at] == ' ') {
            ++at;
            continue;
        }
        if (text[at] == '\n') { // a line feed of the text starts a new line too
            wrapped += '\n' + margin;
            column = indent;
            lineEmpty = true;
            ++at;
            continue;
        }
        std::size_t end = std::min(text.find_first_of(" \n", at), text.size());
        const std::string_view word = text.substr(at, end - at);
        // The 1 is the blank before the word. With width 10 and indent 2, "aaa bbbb cc" puts "aaa"
        // up to column 5 and "bbbb" up to 5 + 1 + 4 = 10, which still fits; "cc" would reach 13
        // and starts a new line. On an empty line the test is skipped, so an overlong word is not
        // preceded by a useless break.
        if (!lineEmpty && column + 1 + word.size() > width) {
            wrapped += '\n' + margin;
            column = indent;
            lineEmpty = true;
        }
        if (!lineEmpty) {
            wrapped += ' ';
            ++column;
        }
        wrapped += word;
        column += word.size();
        lineEmpty = false;
        at = end;
    }
    return wrapped;
}
