/*
 * Prints the file name before the load and the outcome after it, and hands the loader's success or
 * failure back to the caller.
 */
#include "demo/LoadWithReport.h"

#include <cstdio>

#include "core/Stream.h"
#include "demo/DemoSettings.h"

bool LoadWithReport(const char* fileName, C_Object* object)
{
    std::printf("\n>>>loading < %s >", fileName);
    if (LoadObjectFromFile(object, fileName)) {
        std::printf("...done!");
        return true;
    }
    std::printf("\nThe file < %s > cannot be opened, contact %s for assistance\n", fileName,
                SupportContact());
    return false;
}
