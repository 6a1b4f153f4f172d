#include "platform/DataFileSearch.h"

#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>

#ifndef VELMORA_INSTALLED_DATA_DIR
#define VELMORA_INSTALLED_DATA_DIR "/usr/local/share/velmora"
#endif

namespace {

namespace fs = std::filesystem;

constexpr const char* WorkingRole = "the working folder";
constexpr const char* ProgramRole = "the program's folder";
constexpr const char* InstalledRole = "the installed data folder";

std::optional<std::vector<DataFolder>> foldersAfterWorking;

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
    search.path = name;
    if (fs::path(name).is_absolute()) {
        search.found = IsFile(name);
        return search;
    }
    for (const DataFolder& folder : DataFolders()) {
        search.tried.push_back(folder);
        // In the working folder the name is opened as given.
        const bool working = std::string_view(folder.role) == WorkingRole;
        const fs::path candidate = working ? fs::path(name) : fs::path(folder.path) / name;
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
