// velmora_inspect: prints an object file (fonts.pak, guigfx.pak, a widget
// template, any file of the object stream format) as an indented tree.
//
//   velmora_inspect FILE
//
// Exit code 0 when the file reads whole, 1 for bad arguments or a file that
// cannot be read, 2 for a malformed file (the last line says where and why).
#include <cstdio>

#include "tools/inspect/Inspector.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: velmora_inspect FILE\n");
        return InspectExit::Usage;
    }
    return InspectFile(argv[1], stdout, stderr);
}
