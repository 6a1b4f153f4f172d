// C_Stream: a plain record that reads or writes a file or a memory buffer,
// in one direction for its whole life. The stream owns its file and its
// buffer; ReleaseStream closes and frees them.
//
// A memory reader holds `written` bytes of data: reads never go past them.
// Counts and lengths read from a stream are checked against
// StreamBytesLeft before anything is allocated for them.
#pragma once

#include <cstdint>
#include <cstdio>

class C_Object;

enum StreamMode : std::uint8_t {
    StreamClosed = 0,
    StreamFileRead = 1,
    StreamFileWrite = 2,
    StreamMemoryRead = 3,
    StreamMemoryWrite = 4,
};

struct C_Stream {
    std::uint32_t written = 0; // bytes written; for a memory reader, bytes held
    std::uint32_t capacity = 0; // size of the memory buffer
    std::uint32_t position = 0; // offset of the next memory transfer
    std::uint8_t* data = nullptr;
    std::FILE* file = nullptr;
    std::uint8_t mode = StreamClosed;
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
void ReleaseStream(C_Stream* stream);
// Opens the file, runs the object's Load and closes it again.
bool LoadObjectFromFile(C_Object* object, const char* path);
// Saves an object into a new file; false when the file cannot be written.
bool SaveObjectToFile(C_Object* object, const char* path);

// Bytes a reading stream can still deliver: 0 for a writer or no stream.
std::uint64_t StreamBytesLeft(C_Stream* stream);

// A memory reader over a copy of the given bytes, and an empty memory writer.
C_Stream* CreateMemoryReader(const void* bytes, std::uint32_t size);
C_Stream* CreateMemoryWriter();

// Counts how deeply containers are nested while they load, so that a
// hostile file of containers inside containers fails instead of
// exhausting the stack.
class NestingGuard {
public:
    static constexpr int MaxDepth = 64;
    NestingGuard() { ++depth_; }
    ~NestingGuard() { --depth_; }
    NestingGuard(const NestingGuard&) = delete;
    NestingGuard& operator=(const NestingGuard&) = delete;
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
