// C_Stream: a plain record that reads or writes a file or a memory buffer,
// in one direction for its whole life. The stream owns its file and its
// buffer; ReleaseStream closes and frees them.
//
// A memory reader holds `written` bytes of data: reads never go past them.
// Counts and lengths read from a stream are checked against
// StreamBytesLeft before anything is allocated for them, and what they make
// the loaders allocate is charged to the stream's load budget (below).
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>

class C_Object;

// What a stream is doing: closed, reading or writing a file, or reading or writing its memory
// buffer.
enum StreamMode : std::uint8_t {
    StreamClosed = 0,
    StreamFileRead = 1,
    StreamFileWrite = 2,
    StreamMemoryRead = 3,
    StreamMemoryWrite = 4,
};

// The load budget: how much memory the data of one stream can make the
// framework allocate. Every loader charges the stream, before it allocates,
// for what a size or count read from the stream asks for: pixel, palette,
// array and text buffers, the entry table of a collection and one record of
// LoadEntryBytes for each entry a list count creates, and the device copies
// in the renderer's formats that each loaded surface channel gets when the
// surface is prepared. Together they may reach LoadBytesFactor bytes for
// every byte the stream holds (a file's size, a memory reader's data),
// plus LoadAllowance: the sizes that no stored bytes stand behind (the
// formats without row data, buffers larger than their rows) draw on the
// allowance. Objects that read their own bytes (fields, class ids) cost a
// small fixed multiple of those bytes on top.
//
// A charge past the budget fails with ErrorState 3, then -1, and every later
// charge of the stream fails too, so the load stops as far as it got and
// fails; LoadObjectFromFile then reports failure, and a collection that ran
// out releases what it loaded. The files the framework writes stay well
// inside: "fonts.pak" charges about 2 bytes per byte; stored pixels charge
// at most 17 (a byte of a 2-bit colour image, and 16 bytes of device copy
// for its four pixels), and an entry of a collection its slot and
// LoadEntryBytes.
//
// Counts cost bytes: every slot of a collection stands for at least one
// byte of the stream (its entry's class id takes two), those of nested
// collections included (ChargeLoadEntries), so that entries which read no
// bytes of their own cannot make a table, or a walk over one, longer than
// the file.
//
// What a load made stays within the budget afterwards, through copies and
// preparing. A Clone copies no more than was charged for the original;
// the bytes of image buffers that the file did not store are drawn from
// the file's budget (LoadBudget, kept by the images that hold such bytes)
// by the load and by every copy of what it made, so that the load and all
// its copies together hold at most one budget of them, however many copies
// a program makes: a copy that does not fit fails as out of memory and is
// left without pixels. Preparing a loaded surface, or a clone of it, makes
// device copies no larger than those charged for it (at most 32 bytes for
// a byte of image: a 1-bit pixel in 32 bits). So a program that makes k
// copies of what one file loaded (the gallery's 33 buttons of one
// template) holds for that file at most its budget (LoadBudgetFor: 32
// bytes a byte and 64 MiB) and k times what its load charged for the bytes
// the file stored: (k + 1) budgets at the most of what the budget counts
// (the objects themselves cost a small multiple of their own bytes on top,
// as above), of which one at the most for bytes the file did not store.
// The shipped templates charge about half a byte a byte, so 33 copies of
// one count some 17 bytes a byte.
inline constexpr std::uint64_t LoadBytesFactor = 32;
// Bytes a load may charge beyond LoadBytesFactor per stored byte: 64 MiB.
inline constexpr std::uint64_t LoadAllowance = std::uint64_t(64) << 20;
// What one entry created for a list count is charged, beside its table slot.
inline constexpr std::uint64_t LoadEntryBytes = 64;

// The budget of one stream's load: what it may charge and what it charged.
// The stream holds it, and so do the images the load made whose buffers
// hold bytes the stream did not store, so that their copies draw those
// bytes from it after the stream is gone (see above).
struct LoadBudget {
    // Bytes the load may charge in all.
    std::uint64_t limit = 0;
    // Bytes charged so far.
    std::uint64_t charged = 0;
};

struct C_Stream {
    std::uint32_t written = 0; // bytes written; for a memory reader, bytes held
    std::uint32_t capacity = 0; // size of the memory buffer
    std::uint32_t position = 0; // offset of the next memory transfer
    // The memory buffer, owned by the stream; none for a file stream.
    std::uint8_t* data = nullptr;
    // The open file of a file stream, owned until the stream is released.
    std::FILE* file = nullptr;
    // A StreamMode.
    std::uint8_t mode = StreamClosed;
    // The load budget, made by the first charge from the bytes the stream
    // holds (none until then), and whether a charge failed.
    std::shared_ptr<LoadBudget> budget;
    // 1 once a charge failed: every later charge fails too.
    std::uint8_t overBudget = 0;
    // Collection slots charged so far, nested ones included.
    std::uint64_t entrySlots = 0;
};

// File reading returns whole elements read; memory reading returns bytes
// copied (fewer than asked when the data ends); anything else returns 0.
std::uint32_t ReadElements(C_Stream* stream, void* destination, std::uint32_t size,
                           std::uint32_t count);
// File writing returns elements written; memory writing appends, growing the
// buffer to request + twice the old capacity, and returns the bytes written.
std::uint32_t WriteElements(C_Stream* stream, const void* source, std::uint32_t size,
                            std::uint32_t count);
// The object for the class id at the stream's position, which is left
// where it was; none when the id has no factory.
C_Object* CreateObjectFromStream(C_Stream* stream);
// Closes the stream's file or frees its buffer, then deletes the stream.
void ReleaseStream(C_Stream* stream);
// Opens the file, runs the object's Load and closes it again. A path that
// names no regular file (a FIFO, a device, a folder) counts as a file that
// cannot be opened (OpenFileForReading).
bool LoadObjectFromFile(C_Object* object, const char* path);
// Saves an object into a new file; false when the file cannot be written.
bool SaveObjectToFile(C_Object* object, const char* path);

// The outcome of OpenFileForReading.
enum class FileOpening : std::uint8_t {
    Opened, // the file is open for reading
    Failed, // the open failed; errno says why
    NotRegular, // the path names a FIFO, a device, a folder or a socket
};
// Opens a file for reading without ever waiting in the open (a FIFO
// without a writer blocks a plain open for good) and takes only a regular
// file, whose size is known and whose reads end: anything else is closed
// again and refused. `*file` is set only when the result is Opened.
FileOpening OpenFileForReading(const char* path, std::FILE** file);

// Bytes a reading stream can still deliver: 0 for a writer or no stream.
std::uint64_t StreamBytesLeft(C_Stream* stream);

// The budget of a stream that holds this many bytes.
std::uint64_t LoadBudgetFor(std::uint64_t streamBytes);
// Charges the stream's load budget for bytes a loader is about to allocate;
// false (ErrorState 3, then -1) when they do not fit, and from then on.
bool ChargeLoadBudget(C_Stream* stream, std::uint64_t bytes);
// True once a charge of the stream has failed.
bool LoadBudgetSpent(const C_Stream* stream);
// The stream's budget, shared with whatever is to draw on it after the
// load; made here when no charge has made it yet. None for no stream.
std::shared_ptr<LoadBudget> SharedLoadBudget(C_Stream* stream);
// Draws bytes for a copy of what a load made from that load's budget; false
// when they do not fit (ErrorState is left to the copy, which records 3).
// Nothing sticks: a later, smaller draw may fit.
bool DrawFromLoadBudget(LoadBudget& budget, std::uint64_t bytes);
// Gives back bytes a copy drew, when the copy lets them go.
void ReturnToLoadBudget(LoadBudget& budget, std::uint64_t bytes);
// Charges the slots of a collection count to the bytes of the stream: the
// slots of all the stream's collections together may not outnumber the
// bytes it holds, nor one count the bytes left. False when they would
// (nothing is charged then; ErrorState is left to the caller).
bool ChargeLoadEntries(C_Stream* stream, std::uint64_t slots);

// A memory reader over a copy of the given bytes, and an empty memory writer.
C_Stream* CreateMemoryReader(const void* bytes, std::uint32_t size);
// An empty memory writer; the caller releases it with ReleaseStream.
C_Stream* CreateMemoryWriter();

// Counts how deeply containers are nested while they load, so that a
// hostile file of containers inside containers fails instead of
// exhausting the stack.
class NestingGuard {
public:
    // The deepest nesting a load may reach.
    static constexpr int MaxDepth = 64;
    NestingGuard() { ++depth_; }
    ~NestingGuard() { --depth_; }
    NestingGuard(const NestingGuard&) = delete;
    NestingGuard& operator=(const NestingGuard&) = delete;
    // False when this guard's container is nested deeper than MaxDepth: its load must fail.
    bool Allowed() const { return depth_ <= MaxDepth; }

private:
    static inline thread_local int depth_ = 0;
};

// One raw little-endian value; true when all of its bytes were moved.
template <typename T> bool ReadValue(C_Stream* stream, T& value)
{
    T read{};
    std::uint32_t moved = ReadElements(stream, &read, sizeof(T), 1);
    if (moved == 0 || (stream->mode == StreamMemoryRead && moved != sizeof(T)))
        return false;
    value = read;
    return true;
}

// One raw little-endian value; true when it was written.
template <typename T> bool WriteValue(C_Stream* stream, const T& value)
{
    return WriteElements(stream, &value, sizeof(T), 1) != 0;
}

// Reads exactly `size` bytes; false when the stream ends first.
bool ReadBytes(C_Stream* stream, void* destination, std::uint32_t size);

// A counted text: u32 count n, then n bytes ending in a zero. ReadText
// allocates a new zero-terminated buffer (terminated at n - 1 whatever the
// last byte holds; an empty one for n = 0) and gives its length; it fails
// without allocating when n exceeds what the stream holds.
bool ReadText(C_Stream* stream, char** text, std::uint32_t* length);
// Writes count length + 1 and the characters with their zero; no text
// writes count 1 and a single zero byte.
bool WriteText(C_Stream* stream, const char* text, std::uint32_t length);
