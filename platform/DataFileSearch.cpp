/*
 * Finds data files by trying an ordered list of folders: the working folder first, then either a
 * replacement list set by the caller or the program's folder and the installed data folders. The
 * list is built anew for each search, so a changed working folder takes effect at once. Two
 * file-level variables hold the state: the replacement list and the chosen theme, which redirects
 * certain files into a theme's subfolder. Setting a theme checks it against the theme folders
 * found in that same list, so a replacement list has to be set before the theme that depends on
 * it. A search records the folders it tried, and the description of a failure is built from that
 * record.
 */
#include "platform/DataFileSearch.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>

#ifndef VELMORA_INSTALLED_DATA_DIR
#define VELMORA_INSTALLED_DATA_DIR "/usr/local/share/velmora"
#endif

namespace {

namespace fs = std::filesystem;

// FindDataFile recognises the working folder by comparing a folder's role with this text, so the
// entry DataFolders makes must keep it.
constexpr const char* WorkingRole = "the working folder";
constexpr const char* ProgramRole = "the program's folder";
constexpr const char* InstalledRole = "the installed data folder";

// No value means the default folders; an empty list is a value too and leaves the working folder
// alone.
std::optional<std::vector<DataFolder>> foldersAfterWorking;
// Empty stands for the default theme, whose files are looked up without a themes subfolder.
std::string theme;

constexpr const char* ThemesFolder = "themes";
constexpr const char* DefaultThemeName = "light";

// Theme names are one folder name of letters, digits, '-' and '_'.
bool IsThemeName(const std::string& name)
{
    // Without '/' and '.' in the allowed set, a name such as "../x" is refused and cannot lead out
    // of the themes folder.
    return !name.empty() && name.size() <= 64 &&
        std::all_of(name.begin(), name.end(), [](char c) {
               return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                   c == '-' || c == '_';
           });
}

// The folder of the running program, from the link the kernel keeps to
// its file; empty where there is none.
std::string ProgramFolder()
{
    std::error_code error;
    const fs::path program = fs::read_symlink("/proc/self/exe", error);
    if (error || program.empty())
        return {};
    return program.parent_path().string();
}

// True when both name the same folder, also through other spellings or
// links; false when either cannot be looked at.
bool SameFolder(const std::string& a, const std::string& b)
{
    std::error_code error;
    return a == b || fs::equivalent(a, b, error);
}

void AddOnce(std::vector<DataFolder>& folders, DataFolder folder)
{
    if (folder.path.empty())
        return;
    // The first entry for a folder wins, so it keeps its earlier place and role.
    for (const DataFolder& known : folders)
        if (SameFolder(known.path, folder.path))
            return;
    folders.push_back(std::move(folder));
}

bool IsFile(const fs::path& path)
{
    std::error_code error;
    return fs::is_regular_file(path, error);
}

// "A, B and C".
std::string FolderList(const std::vector<DataFolder>& folders)
{
    std::string list;
    for (std::size_t i = 0; i < folders.size(); ++i) {
        // With three folders, i = 1 adds ", " and i = 2, the last, adds " and "; with two, i = 1
        // is already the last.
        if (i > 0)
            list += i + 1 == folders.size() ? " and " : ", ";
        list += folders[i].path + " (" + folders[i].role + ")";
    }
    return list;
}

} // namespace

std::vector<DataFolder> DataFolders()
{
    std::vector<DataFolder> folders;
    std::error_code error;
    const fs::path working = fs::current_path(error);
    if (!error)
        folders.push_back({working.string(), WorkingRole});
    if (foldersAfterWorking) {
        for (const DataFolder& folder : *foldersAfterWorking)
            AddOnce(folders, folder);
    } else {
        const std::string program = ProgramFolder();
        AddOnce(folders, {program, ProgramRole});
        // An installed program in PREFIX/bin finds its package's data in
        // PREFIX/share/velmora, wherever the package was installed; looked
        // in only where that folder exists, so that a program of the build
        // tree names no folder that was never there.
        if (!program.empty()) {
            const fs::path beside = fs::path(program).parent_path() / "share" / "velmora";
            if (fs::is_directory(beside, error))
                AddOnce(folders, {beside.string(), InstalledRole});
        }
        AddOnce(folders, {VELMORA_INSTALLED_DATA_DIR, InstalledRole});
    }
    return folders;
}

DataFileSearch FindDataFile(const char* name)
{
    DataFileSearch search;
    // A search that finds nothing leaves the name as given here, without the theme's subfolder.
    search.path = name;
    if (fs::path(name).is_absolute()) {
        search.found = IsFile(name);
        return search;
    }
    // With a theme set, a themed file is tried only below themes/<theme> in each folder; the plain
    // name is not a fallback.
    const fs::path relative = !theme.empty() && IsThemedDataFile(name)
        ? fs::path(ThemesFolder) / theme / name
        : fs::path(name);
    for (const DataFolder& folder : DataFolders()) {
        // Recorded before the check, so on success the last entry is the folder that held the
        // file, which DescribeSearch relies on.
        search.tried.push_back(folder);
        // In the working folder the name is opened as given.
        const bool working = std::string_view(folder.role) == WorkingRole;
        const fs::path candidate = working ? relative : fs::path(folder.path) / relative;
        if (IsFile(candidate)) {
            search.path = candidate.string();
            search.found = true;
            return search;
        }
    }
    return search;
}

std::string DescribeSearch(const DataFileSearch& search)
{
    // An absolute name is checked directly and records no folders, so there is nothing to
    // describe.
    if (search.tried.empty())
        return {};
    std::string line = "Looked for it in " + FolderList(search.tried);
    if (search.found)
        return line + ": the one in " + search.tried.back().path + " does not load";
    return line + ": it is in none of them";
}

void SetDataFoldersAfterWorking(const std::vector<DataFolder>* folders)
{
    if (folders != nullptr)
        foldersAfterWorking = *folders;
    else
        foldersAfterWorking.reset();
}

bool IsThemedDataFile(const std::string& name)
{
    // Searching backwards from position 0 can match only at the start: "widgets/a" passes,
    // "old/widgets/a" does not.
    return name == "guigfx.pak" || name.rfind("widgets/", 0) == 0;
}

std::vector<std::string> AvailableDataThemes()
{
    std::vector<std::string> names;
    for (const DataFolder& folder : DataFolders()) {
        std::error_code error;
        // A folder without a themes subfolder sets the error, which skips the loop and moves on to
        // the next folder.
        fs::directory_iterator entries(fs::path(folder.path) / ThemesFolder, error);
        for (; !error && entries != fs::directory_iterator(); entries.increment(error)) {
            const std::string name = entries->path().filename().string();
            if (IsThemeName(name) && entries->is_directory(error))
                names.push_back(name);
        }
    }
    std::sort(names.begin(), names.end());
    // Removes only neighbouring duplicates, hence the sort before it; a theme present in two
    // folders is listed once.
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

bool SetDataTheme(const std::string& name, std::string& problem)
{
    if (name.empty() || name == DefaultThemeName) {
        theme.clear();
        return true;
    }
    const std::vector<std::string> themes = AvailableDataThemes();
    if (IsThemeName(name) && std::find(themes.begin(), themes.end(), name) != themes.end()) {
        theme = name;
        return true;
    }
    // From here on the name is refused: the theme in force stays as it was and only the problem
    // text changes.
    std::string known = DefaultThemeName;
    for (const std::string& other : themes)
        known += ", " + other;
    const std::vector<DataFolder> folders = DataFolders();
    problem = "there is no theme \"" + name + "\" (no folder " + ThemesFolder + "/" + name +
        " in " + FolderList(folders) + "); the themes are " + known;
    return false;
}

const std::string& DataTheme() { return theme; }

bool SetDataThemeFromEnvironment(std::string& problem)
{
    const char* name = std::getenv("VELMORA_THEME");
    // An unset variable counts as an empty name, which selects the default theme and succeeds.
    if (name == nullptr)
        name = "";
    if (SetDataTheme(name, problem))
        return true;
    problem = std::string("VELMORA_THEME=") + name + ": " + problem;
    return false;
}
