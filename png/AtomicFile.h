// AtomicFile: writes a file so that it shows under its name
// only once it is whole. The bytes go to a new temporary file in the same
// folder, "NAME.partial-PID-N"; Commit flushes it, syncs it to the disk,
// closes it and renames it over the name in one step. A failed write or
// commit, or an AtomicFile given up without a commit, removes the temporary
// file, and whatever the name held before stays as it was. One thread uses
// an AtomicFile. It lives in the PNG component, whose writer uses it, and
// serves the tools for every file they make.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

class AtomicFile {
public:
    // Creates the temporary file beside `path`; IsOpen() is false when it
    // cannot be created, and Problem() says why.
    explicit AtomicFile(std::string path);
    // Removes the temporary file unless Commit made it the file.
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // True while the temporary file takes bytes: not once committed or
    // discarded, nor when it could not be created.
    bool IsOpen() const { return file_ != nullptr; }
    // Appends the bytes. False when the write fails (Problem() says why)
    // and after any write failed: the commit then fails too.
    bool Write(const void* bytes, std::size_t size);
    // The name the file gets, and the one it has until then.
    const std::string& Path() const { return path_; }
    // The name the file has while it is written.
    const std::string& TemporaryPath() const { return temporaryPath_; }

    // Makes the bytes written the file under its name. False when a write
    // failed or a step of the commit does (the flush, the sync, the close,
    // the rename): the temporary file is then removed, the name keeps what
    // it held, and Problem() says what failed and why.
    bool Commit();
    // Gives the bytes up: removes the temporary file.
    void Discard();

    // What went wrong, in words that follow the file's name ("cannot be
    // written: No space left on device"); empty while nothing did.
    const std::string& Problem() const { return problem_; }

private:
    void Fail(const std::string& what, int error);

    std::string path_;
    std::string temporaryPath_;
    std::FILE* file_ = nullptr;
    std::string problem_;
};
