// Test helpers: an object's saved bytes, loading an object from bytes
// through a bounded memory reader, and the bytes of a file.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "core/Object.h"
#include "core/Stream.h"

inline std::vector<std::uint8_t> SavedBytes(C_Object& object)
{
    C_Stream* stream = CreateMemoryWriter();
    object.Save(stream, 0);
    std::vector<std::uint8_t> bytes(stream->data, stream->data + stream->written);
    ReleaseStream(stream);
    return bytes;
}

inline bool LoadFromBytes(C_Object& object, const std::vector<std::uint8_t>& bytes)
{
    C_Stream* stream = CreateMemoryReader(bytes.data(), std::uint32_t(bytes.size()));
    bool loaded = object.Load(stream, 0);
    ReleaseStream(stream);
    return loaded;
}

// Little-endian byte builders for hand-made payloads.
struct ByteWriter {
    std::vector<std::uint8_t> bytes;
    template <typename T> ByteWriter& Put(T value)
    {
        auto* p = reinterpret_cast<const std::uint8_t*>(&value);
        bytes.insert(bytes.end(), p, p + sizeof(T));
        return *this;
    }
    ByteWriter& Text(const char* text)
    {
        std::uint32_t n = 0;
        while (text[n])
            ++n;
        Put<std::uint32_t>(n + 1);
        bytes.insert(bytes.end(), text, text + n + 1);
        return *this;
    }
};

// Every byte of the file; none when it cannot be opened.
inline std::vector<std::uint8_t> ReadFileBytes(const std::string& path)
{
    std::vector<std::uint8_t> bytes;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return bytes;
    std::uint8_t buffer[65536];
    std::size_t read = 0;
    while ((read = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + read);
    std::fclose(file);
    return bytes;
}
