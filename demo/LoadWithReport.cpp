/*
 * Resolves a file name to a path, loads the object from it, and reports the outcome both on the
 * console and as the result.
 */
#include "demo/LoadWithReport.h"

#include <cstdio>
#include <string>

#include "core/Stream.h"
#include "demo/DemoSettings.h"
#include "platform/DataFileSearch.h"

bool LoadWithReport(const char* fileName, C_Object* object)
{
    std::printf("\n>>>loading < %s >", fileName);
    const DataFileSearch search = FindDataFile(fileName);
    if (LoadObjectFromFile(object, search.path.c_str())) {
        std::printf("...done!");
        return true;
    }
    // Any failed load ends here, whatever its cause; the message shows the caller's name, not
    // search.path.
    std::printf("\nThe file < %s > cannot be opened, contact %s for assistance\n", fileName,
                SupportContact());
    const std::string folders = DescribeSearch(search);
    if (!folders.empty())
        std::printf("%s\n", folders.c_str());
    return false;
}
