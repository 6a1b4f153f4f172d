// velmora_inspect: prints an object file (fonts.pak, guigfx.pak, a widget
// template, any file of the object stream format) as an indented tree.
//
//   velmora_inspect FILE
//   velmora_inspect --help
//
// Exit code 0 when the file loads as the framework loads it (and after
// --help), 1 for bad arguments, a file that cannot be read or a tree that
// cannot be written to standard output (StandardOutput: said on standard
// error, but not for a closed pipe), 2 when its load fails (the last line
// says where and why).
#include <CLI/CLI.hpp>

#include <cstdio>
#include <string>

#include "tools/common/CommandLine.h"
#include "tools/common/StandardOutput.h"
#include "tools/inspect/Inspector.h"

namespace {

constexpr const char* ProgramName = "velmora_inspect";

int ParseAndInspect(int argc, char** argv)
{
    CLI::App app("Prints an object file (fonts.pak, guigfx.pak, a widget template, any file of "
                 "the object stream format) as an indented tree: every object with its class "
                 "name, class id and byte offset, every field with its value, read as the "
                 "framework's loaders read it. Exit code 0 when the file loads, 1 for bad "
                 "arguments, a file that cannot be read or a tree that cannot be written, 2 "
                 "when its load fails (the last line says where and why).",
                 ProgramName);
    std::string path;
    app.add_option("FILE", path, "the object file to print")->required();
    int exitCode = 0;
    if (!ParseCommandLine(app, argc, argv, InspectExit::Usage, exitCode))
        return exitCode;
    return InspectFile(path.c_str(), stdout, stderr);
}

} // namespace

int main(int argc, char** argv)
{
    PrepareStandardStreams();
    return FinishStandardOutput(ProgramName, ParseAndInspect(argc, argv));
}
