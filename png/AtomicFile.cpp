/*
 * Writes through stdio to a uniquely named temporary file and renames it to the wanted path on
 * commit. A non-null file_ means a temporary file is still to be removed; commit and discard both
 * clear it, so the destructor then does nothing. The first error stays in problem_, blocks later
 * writes and makes the commit fail.
 */
#include "png/AtomicFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <utility>

namespace {

// Tries past names that exist (left by a program that was killed, or
// taken by another writer) before giving up.
constexpr int NameTries = 100;

// Numbers the temporary files of this process.
std::atomic<unsigned> temporaryNumber{0};

std::string TemporaryName(const std::string& path)
{
    // The counter separates files within one process: the first for a.png in process 812 is
    // a.png.partial-812-0.
    return path + ".partial-" + std::to_string(getpid()) + "-" +
        std::to_string(temporaryNumber.fetch_add(1));
}

} // namespace

AtomicFile::AtomicFile(std::string path)
    : path_(std::move(path))
{
    int descriptor = -1;
    for (int attempt = 0; attempt < NameTries && descriptor < 0; ++attempt) {
        temporaryPath_ = TemporaryName(path_);
        // A new file with the permissions the process gives new files, as
        // opening the name itself would.
        descriptor = open(temporaryPath_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        // Only a taken name is worth another try, as the next has a new number.
        if (descriptor < 0 && errno != EEXIST)
            break;
    }
    if (descriptor < 0) {
        problem_ = std::string("cannot be created: ") + std::strerror(errno);
        temporaryPath_.clear();
        return;
    }
    file_ = fdopen(descriptor, "wb");
    if (file_ == nullptr) {
        // Recorded first, because close and unlink may change errno.
        Fail("cannot be written", errno);
        close(descriptor);
        unlink(temporaryPath_.c_str());
    }
}

AtomicFile::~AtomicFile() { Discard(); }

bool AtomicFile::Write(const void* bytes, std::size_t size)
{
    if (file_ == nullptr || !problem_.empty())
        return false;
    // Cleared so that a short write that sets no errno reports EIO, not a stale error.
    errno = 0;
    if (size == 0 || std::fwrite(bytes, 1, size, file_) == size)
        return true;
    Fail("cannot be written", errno != 0 ? errno : EIO);
    return false;
}

bool AtomicFile::Commit()
{
    if (file_ == nullptr)
        return false;
    errno = 0;
    if (!problem_.empty() || std::fflush(file_) != 0 || std::ferror(file_)) {
        Fail("cannot be written", errno != 0 ? errno : EIO);
        Discard();
        return false;
    }
    // Synced before the rename, so that a crash does not leave the name on unwritten data.
    if (fsync(fileno(file_)) != 0) {
        Fail("cannot be written", errno);
        Discard();
        return false;
    }
    const int closed = std::fclose(file_);
    // fclose ends the stream even when it fails; keeping the pointer would make the destructor
    // close it again.
    file_ = nullptr;
    if (closed != 0) {
        Fail("cannot be written", errno);
        unlink(temporaryPath_.c_str());
        return false;
    }
    if (std::rename(temporaryPath_.c_str(), path_.c_str()) != 0) {
        Fail("cannot be put in place", errno);
        unlink(temporaryPath_.c_str());
        return false;
    }
    return true;
}

void AtomicFile::Discard()
{
    if (file_ == nullptr)
        return;
    std::fclose(file_);
    file_ = nullptr;
    unlink(temporaryPath_.c_str());
}

void AtomicFile::Fail(const std::string& what, int error)
{
    if (problem_.empty())
        problem_ = what + ": " + std::strerror(error);
}
