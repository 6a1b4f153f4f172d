// Where programs find their data files (fonts.pak, guigfx.pak, widget
// templates): the working folder first, then the folder of the program
// itself, then the folder the package installs data files into. A program
// started from another folder thus still finds the files beside it, and
// when a file is nowhere the user is told every folder that was looked in.
// A name with a folder of its own from the root ("/x/fonts.pak") is only
// looked for where it says.
//
// Looks are data: a theme other than the default is a folder
// "themes/NAME" in a data folder holding its own guigfx.pak and widgets/;
// once a theme is chosen, those names are looked for in the theme's folder
// of each data folder (fonts.pak and every other file stay shared).
#pragma once

#include <string>
#include <vector>

// One folder data files are looked for in.
struct DataFolder {
    std::string path; // absolute
    const char* role = ""; // what the folder is: "the working folder", ...
};

// What looking for one data file found.
struct DataFileSearch {
    // What to open: the name as given when it is in the working folder (or
    // has a folder from the root), the folder's path and the name when it
    // is in another folder; the name as given when it is nowhere.
    std::string path;
    bool found = false; // whether the file is in one of the folders
    // The folders looked in, in order, up to the one the file is in.
    std::vector<DataFolder> tried;
};

// The folders data files are looked for in, in order, each once: the
// working folder, the program's own folder, the data folder of the package
// the program was installed with (PREFIX/share/velmora beside PREFIX/bin,
// where it exists) and the installed data folder the build was configured
// for (whether or not it exists). A list set by SetDataFoldersAfterWorking
// takes the place of all but the first.
std::vector<DataFolder> DataFolders();

// Looks for a data file of this name (relative, "widgets/form.wgt", or from
// the root) in the data folders; the first folder that holds it as a file
// is where it is.
DataFileSearch FindDataFile(const char* name);

// One line, without a line feed, naming the folders looked in and how the
// search ended ("Looked for it in /a (the working folder) and /b (the
// program's folder): it is in none of them"), for when a data file could
// not be loaded; when the file was found, the line says that the copy found
// does not load. Empty when no folder was looked in (a name from the root).
std::string DescribeSearch(const DataFileSearch& search);

// Replaces the folders looked in after the working folder (the program's
// folder and the installed data folder) by these, so that tests say where
// data files may be; none puts the usual ones back.
void SetDataFoldersAfterWorking(const std::vector<DataFolder>* folders);

// Chooses the theme data files are looked for in: "" or "light" for the
// default one (the data folders' own files), any other name for the
// folder themes/NAME. False, with a line saying why and naming the themes
// there are in `problem`, when the name is not one of a folder's themes;
// the theme chosen before then stays.
bool SetDataTheme(const std::string& name, std::string& problem);
// The theme VELMORA_THEME names (none set: the default one), as
// SetDataTheme chooses it; the problem then starts "VELMORA_THEME=NAME: ".
bool SetDataThemeFromEnvironment(std::string& problem);
// The theme chosen ("" for the default one).
const std::string& DataTheme();
// The names of the themes the data folders hold, sorted, each once.
std::vector<std::string> AvailableDataThemes();
// True for the files a theme has its own copy of: "guigfx.pak" and those
// under "widgets/".
bool IsThemedDataFile(const std::string& name);
