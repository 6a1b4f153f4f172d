/*
 * Moves raw bytes between memory and a stream that is a file or a malloc buffer, and loads and
 * saves objects through it. ReadElements and WriteElements pick the path by the stream's mode, and
 * the value, byte and text helpers go through them. LoadObjectFromFile opens the file, takes it
 * into memory when it can, runs the object's Load and releases the stream; SaveObjectToFile writes
 * to the file directly. What a load may allocate is limited by two running totals kept with the
 * stream, the budget and the slot count, which are charged before the allocation.
 */
#include "core/Stream.h"

#include <bit>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

#include "core/ClassRegistry.h"
#include "core/ErrorState.h"
#include "core/Object.h"

static_assert(std::endian::native == std::endian::little,
              "object streams are raw little-endian memory images");

namespace {

// Grows a memory writer's buffer so that n more bytes fit at its position.
bool ReserveForWrite(C_Stream& stream, std::uint32_t n)
{
    // The first write makes the buffer. Asking for at least one byte matters because malloc(0) may
    // return null, which would read as a failure here.
    if (stream.data == nullptr) {
        stream.data = static_cast<std::uint8_t*>(std::malloc(n ? n : 1));
        if (stream.data == nullptr)
            return false;
        stream.capacity += n;
        return true;
    }
    std::uint64_t end = std::uint64_t(stream.position) + n;
    if (end <= stream.capacity)
        return true;
    // Growth covers the request and doubles the old capacity: with 4 bytes held and full, a 2-byte
    // write needs 6 and gets 2 + 2 * 4 = 10. The sum is made in 64 bits so that a result beyond
    // the 32-bit capacity is refused instead of wrapping.
    std::uint64_t grown = std::uint64_t(n) + 2 * std::uint64_t(stream.capacity);
    if (grown > UINT32_MAX || grown < end)
        return false;
    // The result goes to a local first: when realloc fails the old buffer is still valid and the
    // stream still owns it.
    auto* data = static_cast<std::uint8_t*>(std::realloc(stream.data, grown));
    if (data == nullptr)
        return false;
    stream.data = data;
    stream.capacity = static_cast<std::uint32_t>(grown);
    return true;
}

// Measures by seeking to the end and back, so the read position is unchanged afterwards. A failed
// ftell gives -1 and ends up as 0 bytes left.
std::uint64_t FileBytesLeft(std::FILE* file)
{
    long here = std::ftell(file);
    if (here < 0 || std::fseek(file, 0, SEEK_END) != 0)
        return 0;
    long end = std::ftell(file);
    std::fseek(file, here, SEEK_SET);
    return end > here ? std::uint64_t(end - here) : 0;
}

std::uint64_t FileBytes(std::FILE* file)
{
    struct stat status { };
    if (fstat(fileno(file), &status) != 0 || status.st_size < 0)
        return 0;
    return std::uint64_t(status.st_size);
}

// Turns a file reader at the start of its file into a memory reader of the
// whole file; leaves it a file reader when the file is too large for a
// memory stream or cannot be read whole.
void ReadFileIntoMemory(C_Stream& stream)
{
    const std::uint64_t size = FileBytes(stream.file);
    if (size == 0 || size > UINT32_MAX)
        return;
    auto* bytes = static_cast<std::uint8_t*>(std::malloc(std::size_t(size)));
    if (bytes == nullptr)
        return;
    if (std::fread(bytes, 1, std::size_t(size), stream.file) != size) {
        std::free(bytes);
        // The short read moved the file position; the load that follows through the file must
        // start at the first byte again.
        std::rewind(stream.file);
        return;
    }
    // From here the stream owns the buffer instead of the file. The mode has to change with it,
    // since reading and ReleaseStream both choose by mode.
    std::fclose(stream.file);
    stream.file = nullptr;
    stream.mode = StreamMemoryRead;
    stream.data = bytes;
    stream.written = std::uint32_t(size);
    stream.capacity = std::uint32_t(size);
}

// The bytes a reading stream holds in all, read or not.
std::uint64_t StreamBytesHeld(const C_Stream& stream)
{
    if (stream.mode == StreamFileRead && stream.file != nullptr)
        return FileBytes(stream.file);
    if (stream.mode == StreamMemoryRead && stream.data != nullptr)
        return stream.written;
    return 0;
}

} // namespace

std::uint32_t ReadElements(C_Stream* stream, void* destination, std::uint32_t size,
                           std::uint32_t count)
{
    if (stream == nullptr)
        return 0;
    if (stream->mode == StreamFileRead && stream->file != nullptr)
        return static_cast<std::uint32_t>(std::fread(destination, size, count, stream->file));
    if (stream->mode != StreamMemoryRead || stream->data == nullptr)
        return 0;
    // A memory read may stop inside an element: 4 bytes asked with 3 left copies 3, returns 3 and
    // ends at the end of the data. ReadValue therefore compares the result with the size of the
    // value, while for a file any nonzero result means a whole element.
    std::uint64_t wanted = std::uint64_t(size) * count;
    std::uint64_t left =
        stream->written > stream->position ? stream->written - stream->position : 0;
    auto moved = static_cast<std::uint32_t>(wanted < left ? wanted : left);
    if (moved != 0)
        std::memcpy(destination, stream->data + stream->position, moved);
    stream->position += moved;
    return moved;
}

std::uint32_t WriteElements(C_Stream* stream, const void* source, std::uint32_t size,
                            std::uint32_t count)
{
    if (stream == nullptr)
        return 0;
    if (stream->mode == StreamFileWrite && stream->file != nullptr)
        return static_cast<std::uint32_t>(std::fwrite(source, size, count, stream->file));
    if (stream->mode != StreamMemoryWrite)
        return 0;
    std::uint64_t wanted = std::uint64_t(size) * count;
    if (wanted > UINT32_MAX)
        return 0;
    auto n = static_cast<std::uint32_t>(wanted);
    if (!ReserveForWrite(*stream, n))
        return 0;
    if (n != 0)
        std::memcpy(stream->data + stream->position, source, n);
    // Both advance together because a memory writer only appends.
    stream->position += n;
    stream->written += n;
    return n;
}

C_Object* CreateObjectFromStream(C_Stream* stream)
{
    if (stream == nullptr)
        return nullptr;
    ClassId id = 0;
    // A file is put back where it was, also after a lone byte at its end
    // that the read took without making an id of it, as a memory reader is.
    const long start =
        stream->mode == StreamFileRead && stream->file != nullptr ? std::ftell(stream->file) : -1;
    std::uint32_t moved = ReadElements(stream, &id, sizeof id, 1);
    if (stream->mode == StreamFileRead) {
        if (start >= 0)
            std::fseek(stream->file, start, SEEK_SET);
        if (moved == 0)
            return nullptr;
    } else {
        // A writer or a closed stream delivers nothing and leaves here as well, before its
        // position is touched.
        if (moved == 0)
            return nullptr;
        // The id is given back because the object's own Load reads and checks it again through
        // ReadAndCheckClassId.
        stream->position -= moved;
        if (moved != sizeof id)
            return nullptr; // a lone byte at the end of the data holds no id
    }
    return CreateObject(id);
}

// The result of fclose is not passed on, so a writer that needs to know whether its data arrived
// must flush and check first, as SaveObjectToFile does.
void ReleaseStream(C_Stream* stream)
{
    if (stream == nullptr)
        return;
    if ((stream->mode == StreamMemoryRead || stream->mode == StreamMemoryWrite) && stream->data) {
        std::free(stream->data);
        stream->data = nullptr;
        stream->mode = StreamClosed;
    }
    if ((stream->mode == StreamFileRead || stream->mode == StreamFileWrite) && stream->file) {
        std::fclose(stream->file);
        stream->file = nullptr;
        stream->mode = StreamClosed;
    }
    delete stream;
}

bool LoadObjectFromFile(C_Object* object, const char* path)
{
    auto* stream = new C_Stream();
    stream->mode = StreamFileRead;
    if (OpenFileForReading(path, &stream->file) != FileOpening::Opened) {
        ReleaseStream(stream);
        return false;
    }
    // A loader reads a file in thousands of small values: the whole file is
    // read at once and loaded from memory, which reads exactly as the file
    // would (the file fuzz target holds the two readers to that). A file
    // too large for a memory stream, or one that cannot be read whole, is
    // read through the file itself.
    ReadFileIntoMemory(*stream);
    // A load that ran out of its budget stopped short: it failed, even where
    // a container loads on past the failures of its parts.
    bool loaded = object->Load(stream, 0) && !LoadBudgetSpent(stream);
    // The result is taken before this point because the over-budget mark lives in the stream.
    ReleaseStream(stream);
    return loaded;
}

bool SaveObjectToFile(C_Object* object, const char* path)
{
    auto* stream = new C_Stream();
    stream->mode = StreamFileWrite;
    stream->file = std::fopen(path, "wb");
    if (stream->file == nullptr) {
        ReleaseStream(stream);
        return false;
    }
    bool saved = object->Save(stream, 0);
    // The flush stands first so that it runs even after a failed Save. Buffered writes may fail
    // only now, and ferror also catches failed writes that a Save did not report, such as the
    // values C_Rect::Save writes without looking at the results.
    saved = std::fflush(stream->file) == 0 && !std::ferror(stream->file) && saved;
    ReleaseStream(stream);
    return saved;
}

FileOpening OpenFileForReading(const char* path, std::FILE** file)
{
    const int descriptor = ::open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0)
        return FileOpening::Failed;
    // close may overwrite errno, which the caller reads to learn why the result was Failed.
    auto closeKeepingErrno = [descriptor] {
        const int error = errno;
        ::close(descriptor);
        errno = error;
    };
    struct stat status { };
    if (::fstat(descriptor, &status) != 0) {
        closeKeepingErrno();
        return FileOpening::Failed;
    }
    // The check is made on the open descriptor, not on the path, so it holds for the very file
    // that will be read.
    if (!S_ISREG(status.st_mode)) {
        ::close(descriptor);
        return FileOpening::NotRegular;
    }
    // Reads of a regular file never wait; the flag goes all the same, so
    // that the stream reads as one opened plainly.
    const int flags = ::fcntl(descriptor, F_GETFL);
    if (flags < 0 || ::fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        closeKeepingErrno();
        return FileOpening::Failed;
    }
    // Once fdopen succeeds the FILE owns the descriptor and fclose closes it; until then every
    // exit has to close it by hand.
    std::FILE* opened = ::fdopen(descriptor, "rb");
    if (opened == nullptr) {
        closeKeepingErrno();
        return FileOpening::Failed;
    }
    *file = opened;
    return FileOpening::Opened;
}

std::uint64_t StreamBytesLeft(C_Stream* stream)
{
    if (stream == nullptr)
        return 0;
    if (stream->mode == StreamFileRead && stream->file != nullptr)
        return FileBytesLeft(stream->file);
    if (stream->mode == StreamMemoryRead && stream->data != nullptr)
        return stream->written > stream->position ? stream->written - stream->position : 0;
    return 0;
}

std::uint64_t LoadBudgetFor(std::uint64_t streamBytes)
{
    // Capping the byte count keeps the product and the sum within 64 bits. A stream of 1000 bytes
    // gets 32 * 1000 + 67108864 = 67140864.
    const std::uint64_t limit = (UINT64_MAX - LoadAllowance) / LoadBytesFactor;
    return (streamBytes < limit ? streamBytes : limit) * LoadBytesFactor + LoadAllowance;
}

bool ChargeLoadBudget(C_Stream* stream, std::uint64_t bytes)
{
    if (stream == nullptr)
        return Fail(ErrorCodes::OutOfMemory);
    // The reference outlives the temporary shared pointer because the stream keeps its own share.
    LoadBudget& budget = *SharedLoadBudget(stream);
    // Comparing with what remains avoids a sum that could wrap; charged never exceeds limit, so
    // the subtraction cannot. With 10 bytes remaining, a charge of 20 fails, and a later charge of
    // 5 fails too because of the mark. DrawFromLoadBudget sets no mark and would still grant the
    // 5.
    if (stream->overBudget || bytes > budget.limit - budget.charged) {
        stream->overBudget = 1;
        return Fail(ErrorCodes::OutOfMemory);
    }
    budget.charged += bytes;
    return true;
}

bool LoadBudgetSpent(const C_Stream* stream) { return stream != nullptr && stream->overBudget; }

std::shared_ptr<LoadBudget> SharedLoadBudget(C_Stream* stream)
{
    if (stream == nullptr)
        return nullptr;
    if (stream->budget == nullptr) {
        stream->budget = std::make_shared<LoadBudget>();
        // The limit counts all bytes held, read or not, so it does not depend on how far the load
        // had come at its first charge.
        stream->budget->limit = LoadBudgetFor(StreamBytesHeld(*stream));
    }
    return stream->budget;
}

bool DrawFromLoadBudget(LoadBudget& budget, std::uint64_t bytes)
{
    if (bytes > budget.limit - budget.charged)
        return false;
    budget.charged += bytes;
    return true;
}

void ReturnToLoadBudget(LoadBudget& budget, std::uint64_t bytes)
{
    // Returning more than was charged stops at 0 instead of wrapping to a huge total.
    budget.charged -= bytes < budget.charged ? bytes : budget.charged;
}

bool ChargeLoadEntries(C_Stream* stream, std::uint64_t slots)
{
    if (stream == nullptr || slots > StreamBytesLeft(stream))
        return false;
    const std::uint64_t held = StreamBytesHeld(*stream);
    // Slots add up over the whole stream: with 100 bytes held and 70 slots charged, a count of 40
    // fails even if 50 bytes are left, as only 30 slots remain. The first comparison keeps the
    // subtraction from wrapping.
    if (stream->entrySlots > held || slots > held - stream->entrySlots)
        return false;
    stream->entrySlots += slots;
    return true;
}

C_Stream* CreateMemoryReader(const void* bytes, std::uint32_t size)
{
    auto* stream = new C_Stream();
    stream->mode = StreamMemoryRead;
    stream->data = static_cast<std::uint8_t*>(std::malloc(size ? size : 1));
    if (stream->data == nullptr) {
        delete stream;
        return nullptr;
    }
    if (size != 0)
        std::memcpy(stream->data, bytes, size);
    stream->written = size;
    stream->capacity = size;
    return stream;
}

// The buffer stays null until the first write makes it.
C_Stream* CreateMemoryWriter()
{
    auto* stream = new C_Stream();
    stream->mode = StreamMemoryWrite;
    return stream;
}

bool ReadBytes(C_Stream* stream, void* destination, std::uint32_t size)
{
    if (size == 0)
        return true;
    // With elements of one byte, file and memory readers both return a byte count.
    std::uint32_t moved = ReadElements(stream, destination, 1, size);
    return moved == size;
}

bool ReadText(C_Stream* stream, char** text, std::uint32_t* length)
{
    std::uint32_t count = 0;
    // The count is compared with the bytes left before it is charged, since a failed charge would
    // make every later charge of the stream fail. On failure the caller's text and length stay
    // untouched.
    if (!ReadValue(stream, count) || count > StreamBytesLeft(stream) ||
        !ChargeLoadBudget(stream, count))
        return false;
    char* buffer = static_cast<char*>(std::malloc(count ? count : 1));
    if (buffer == nullptr)
        return false;
    if (!ReadBytes(stream, buffer, count)) {
        std::free(buffer);
        return false;
    }
    // The count includes the closing zero: a count of 4 for "abc" gives length 3 and puts the zero
    // at index 3.
    std::uint32_t chars = count ? count - 1 : 0;
    buffer[chars] = '\0';
    *text = buffer;
    *length = chars;
    return true;
}

bool WriteText(C_Stream* stream, const char* text, std::uint32_t length)
{
    // No text is stored exactly like an empty one, so ReadText gives back an empty string, not
    // null.
    if (text == nullptr) {
        std::uint32_t one = 1;
        char zero = 0;
        return WriteValue(stream, one) && WriteValue(stream, zero);
    }
    // One byte past length is written as well, so text[length] must be readable and hold the zero.
    std::uint32_t count = length + 1;
    return WriteValue(stream, count) && WriteElements(stream, text, 1, count) != 0;
}
