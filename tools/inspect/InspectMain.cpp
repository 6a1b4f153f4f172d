// velmora_inspect: prints an object file (fonts.pak, guigfx.pak, a widget
// template, any file of the object stream format) as an indented tree.
//
//   velmora_inspect FILE
//   velmora_inspect --json FILE [--out FILE.json] [--png-dir DIR]
//   velmora_inspect --help
//
// Exit code 0 when the file loads as the framework loads it (and after
// --help), 1 for bad arguments, a file that cannot be read or a tree that
// cannot be written to standard output (StandardOutput: said on standard
// error, but not for a closed pipe), 2 when its load fails (the last line
// says where and why) or, with --json, when it has no text form (it does
// not read whole).
#include <CLI/CLI.hpp>

#include <cstdio>
#include <string>

#include "tools/common/CommandLine.h"
#include "tools/common/StandardOutput.h"
#include "tools/inspect/Inspector.h"
#include "tools/inspect/JsonOutput.h"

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
    bool json = false;
    JsonOutputOptions options;
    app.add_flag("--json", json,
                 "write the file's text form instead of the tree: a JSON document of its object, "
                 "every object with its class and fields by name in payload order, which "
                 "velmora_pack turns back into the same file");
    app.add_option("--out", options.outPath,
                   "with --json: the file to write the JSON to (whole, or not at all) instead "
                   "of standard output");
    app.add_option("--png-dir", options.pngDirectory,
                   "with --json: write the rows of every image with 8- to 32-bit unsigned "
                   "pixels as a PNG file in this folder (made when missing), named in the JSON "
                   "as {\"png\": FILE} relative to the JSON's folder; the PNG holds the colour, "
                   "and alpha values that are not opaque stay in the JSON beside it");
    int exitCode = 0;
    if (!ParseCommandLine(app, argc, argv, InspectExit::Usage, exitCode))
        return exitCode;
    if (!json && (!options.outPath.empty() || !options.pngDirectory.empty()))
        return RefuseArguments(app, "--out and --png-dir go with --json", InspectExit::Usage);
    if (json)
        return WriteJsonOfFile(path.c_str(), options, stdout, stderr);
    return InspectFile(path.c_str(), stdout, stderr);
}

} // namespace

int main(int argc, char** argv)
{
    PrepareStandardStreams();
    return FinishStandardOutput(ProgramName, ParseAndInspect(argc, argv));
}
