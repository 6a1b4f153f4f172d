// Where a program finds the framework's data files: "fonts.pak" (the
// fonts), "guigfx.pak" (the GUI's images) and "widgets/*.wgt" (the widget
// templates). A program built in the framework's own tree gets the folder
// the build writes them to (VELMORA_DATA_FOLDER, which the tree's target
// Velmora::velmora defines); one built against an installed package, by
// CMake or by pkg-config, gets that install's PREFIX/share/velmora, which
// `cmake --install` writes into core/DataFolderInstalled.h beside this
// header. Otherwise the current folder is meant. A program may define
// VELMORA_DATA_FOLDER itself to choose another folder.
#pragma once

#include <string>

#if defined(VELMORA_DATA_FOLDER)
// The data folder the program was built to use.
inline constexpr const char* VelmoraDataFolder = VELMORA_DATA_FOLDER;
#elif __has_include("core/DataFolderInstalled.h")
#include "core/DataFolderInstalled.h"
// The data folder of the installed package.
inline constexpr const char* VelmoraDataFolder = VELMORA_INSTALLED_DATA_FOLDER;
#else
// No folder known: the current one.
inline constexpr const char* VelmoraDataFolder = ".";
#endif

// The path of a data file in the data folder: VelmoraDataFile("fonts.pak")
// or VelmoraDataFile("widgets/button.wgt").
inline std::string VelmoraDataFile(const char* name)
{
    return std::string(VelmoraDataFolder) + "/" + name;
}
