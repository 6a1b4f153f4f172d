#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

#include "core/Collection.h"
#include "core/ErrorState.h"
#include "core/Stream.h"
#include "core/String.h"
#include "support/StreamBytes.h"

TEST(Stream, MemoryWriterGrowsToRequestPlusTwiceTheCapacity)
{
    C_Stream* stream = CreateMemoryWriter();
    std::uint8_t bytes[4] = {1, 2, 3, 4};
    EXPECT_EQ(WriteElements(stream, bytes, 2, 1), 2u);
    // The new capacity is the request plus twice the old one: 2 + 2 * 0 = 2, then 4 + 2 * 2 = 8.
    // The last byte brings the contents to 7, which still fits.
    EXPECT_EQ(stream->capacity, 2u);
    EXPECT_EQ(WriteElements(stream, bytes, 4, 1), 4u);
    EXPECT_EQ(stream->capacity, 8u);
    EXPECT_EQ(WriteElements(stream, bytes, 1, 1), 1u);
    EXPECT_EQ(stream->capacity, 8u);
    EXPECT_EQ(stream->written, 7u);
    EXPECT_EQ(stream->position, 7u);
    // Offset 2 holds the first byte of the second write, directly behind the two bytes of the
    // first.
    EXPECT_EQ(stream->data[2], 1);
    ReleaseStream(stream);
}

TEST(Stream, TransfersInTheWrongModeMoveNothing)
{
    // A stream that was only constructed is open for neither direction, so both transfers report 0
    // bytes.
    C_Stream closed;
    std::uint32_t value = 7;
    EXPECT_EQ(WriteElements(&closed, &value, 4, 1), 0u);
    EXPECT_EQ(ReadElements(&closed, &value, 4, 1), 0u);
    EXPECT_EQ(ReadElements(nullptr, &value, 4, 1), 0u);
    C_Stream* writer = CreateMemoryWriter();
    EXPECT_EQ(ReadElements(writer, &value, 4, 1), 0u);
    ReleaseStream(writer);
}

TEST(Stream, MemoryReaderStopsAtTheEndOfItsData)
{
    std::uint8_t bytes[3] = {0xAA, 0xBB, 0xCC};
    C_Stream* stream = CreateMemoryReader(bytes, 3);
    std::uint8_t out[8] = {};
    // Two elements of 4 bytes are asked for and 3 bytes exist. The result counts bytes, not
    // elements, and the incomplete element is still copied, leaving the rest of the buffer
    // untouched.
    EXPECT_EQ(ReadElements(stream, out, 4, 2), 3u);
    EXPECT_EQ(out[2], 0xCC);
    EXPECT_EQ(out[3], 0);
    EXPECT_EQ(ReadElements(stream, out, 1, 1), 0u);
    EXPECT_EQ(StreamBytesLeft(stream), 0u);
    std::uint32_t value = 0;
    EXPECT_FALSE(ReadValue(stream, value));
    ReleaseStream(stream);
}

TEST(Stream, CreateObjectFromStreamLeavesThePosition)
{
    std::uint8_t bytes[2] = {0x0D, 0x00};
    C_Stream* stream = CreateMemoryReader(bytes, 2);
    // Only the id is looked at: the string comes back empty and the position returns to the id, so
    // the object's own load can read and check it again.
    std::unique_ptr<C_Object> object(CreateObjectFromStream(stream));
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->GetClassId(), ClassIds::String);
    EXPECT_EQ(static_cast<C_String*>(object.get())->length, 0u);
    EXPECT_EQ(stream->position, 0u);
    ReleaseStream(stream);

    // 0x7E is 126, an id with no registered class. The position must stay put here as well, or the
    // next read would start in the middle of the data.
    std::uint8_t unknown[2] = {0x7E, 0x00};
    stream = CreateMemoryReader(unknown, 2);
    EXPECT_EQ(CreateObjectFromStream(stream), nullptr);
    EXPECT_EQ(stream->position, 0u);
    ReleaseStream(stream);

    std::uint8_t lone[1] = {0x0D};
    stream = CreateMemoryReader(lone, 1);
    EXPECT_EQ(CreateObjectFromStream(stream), nullptr);
    EXPECT_EQ(stream->position, 0u);
    ReleaseStream(stream);
}

// The budget is fixed by the first charge from the bytes the stream holds;
// a charge past it fails as out of memory, and so does every later one.
TEST(Stream, LoadBudgetIsBytesTimesTheFactorPlusTheAllowance)
{
    EXPECT_EQ(LoadBudgetFor(0), LoadAllowance);
    EXPECT_EQ(LoadBudgetFor(1000), 1000 * LoadBytesFactor + LoadAllowance);
    EXPECT_GT(LoadBudgetFor(UINT64_MAX), LoadAllowance); // no wrap

    const std::vector<std::uint8_t> data(1000);
    C_Stream* stream = CreateMemoryReader(data.data(), std::uint32_t(data.size()));
    const std::uint64_t budget = LoadBudgetFor(data.size());
    // The two charges add up to exactly the budget. Reaching it is still allowed, so the budget
    // counts as spent only when one byte more is asked for.
    EXPECT_TRUE(ChargeLoadBudget(stream, budget - 10));
    EXPECT_TRUE(ChargeLoadBudget(stream, 10));
    EXPECT_FALSE(LoadBudgetSpent(stream));
    SetError(0, 0, 0);
    EXPECT_FALSE(ChargeLoadBudget(stream, 1));
    EXPECT_EQ(ErrorState.code, ErrorCodes::Failed);
    EXPECT_TRUE(LoadBudgetSpent(stream));
    // Even a charge of 0 fails from now on, so a caller that carried on past the first failure is
    // stopped at its next charge.
    EXPECT_FALSE(ChargeLoadBudget(stream, 0)); // spent for good
    ReleaseStream(stream);

    stream = CreateMemoryReader(data.data(), std::uint32_t(data.size()));
    EXPECT_FALSE(ChargeLoadBudget(stream, UINT64_MAX));
    ReleaseStream(stream);
    // Without a stream there is no budget to draw on, so even a charge of nothing is refused.
    EXPECT_FALSE(ChargeLoadBudget(nullptr, 0));
}

namespace {

// Collections own only their tables: the entries, nested ones too, are
// counted and destroyed here.
std::uint64_t DestroyTree(C_Collection& collection)
{
    std::uint64_t entries = 0;
    for (std::uint32_t i = 0; i < collection.count; ++i) {
        C_Object* entry = collection.At(i);
        if (entry == nullptr)
            continue;
        ++entries;
        // A nested collection has to give up its entries before it is deleted, because they can be
        // reached only through its table.
        if (auto* inner = dynamic_cast<C_Collection*>(entry))
            entries += DestroyTree(*inner);
        delete entry;
    }
    // Free gives back the table and Init sets the collection up as empty, so the same object can
    // be loaded again or destroyed.
    collection.Free();
    collection.Init();
    return entries;
}

} // namespace

// An entry that reads no bytes (a pointer) is read again by every later
// slot: eight nested collections of a million slots each would make eight
// million objects out of 50 bytes. Counts that the bytes cannot stand for
// are refused, and the budget bounds the objects the rest make.
TEST(Stream, EntriesThatReadNoBytesCannotMultiplyPastTheBudget)
{
    ByteWriter file;
    // Eight headers of 6 bytes and the pointer's id of 2 make the 50 bytes. Each header is read as
    // the first entry of the collection before it, which nests them.
    for (int level = 0; level < 8; ++level)
        file.Put<std::uint16_t>(ClassIds::Collection).Put<std::uint32_t>(C_Collection::MaxEntries);
    file.Put<std::uint16_t>(ClassIds::Pointer);
    C_Collection loaded;
    SetError(0, 0, 0);
    EXPECT_FALSE(LoadFromBytes(loaded, file.bytes));
    EXPECT_EQ(ErrorState.code, ErrorCodes::Failed);
    // The entries made before the budget ran out are still in the tree and are destroyed here.
    // With each costing at least LoadEntryBytes, there can be no more of them than the budget
    // divided by that cost.
    EXPECT_LE(DestroyTree(loaded), LoadBudgetFor(file.bytes.size()) / LoadEntryBytes);
}

TEST(Stream, TextIsCountedWithItsTerminatingZero)
{
    C_Stream* stream = CreateMemoryWriter();
    WriteText(stream, "hello", 5);
    // Four bytes of count, five letters and the terminating zero.
    ASSERT_EQ(stream->written, 10u);
    std::uint32_t count;
    std::memcpy(&count, stream->data, 4);
    EXPECT_EQ(count, 6u);
    EXPECT_EQ(stream->data[9], 0);
    ReleaseStream(stream);
}

class FileStream : public ::testing::Test {
protected:
    // The process id keeps test programs running side by side from sharing a file. Tests within
    // one program run in turn and can use the same name.
    std::filesystem::path path = std::filesystem::temp_directory_path() /
        ("velmora_stream_" + std::to_string(::getpid()) + ".obj");
    // Removing a file that does not exist is no error, which matters for the test that never
    // creates one.
    void TearDown() override { std::filesystem::remove(path); }
};

TEST_F(FileStream, SaveAndLoadThroughAFile)
{
    C_Collection saved;
    C_String abc("abc");
    C_String de("de");
    saved.Insert(0, &abc);
    saved.Insert(1, &de);
    ASSERT_TRUE(SaveObjectToFile(&saved, path.c_str()));
    // The strings live on the stack, so only the table may be released; DestroyAll would delete
    // them.
    saved.Free();
    saved.Init();

    C_Collection loaded;
    ASSERT_TRUE(LoadObjectFromFile(&loaded, path.c_str()));
    ASSERT_EQ(loaded.count, 2u);
    EXPECT_STREQ(static_cast<C_String*>(loaded.At(0))->c_str(), "abc");
    EXPECT_STREQ(static_cast<C_String*>(loaded.At(1))->c_str(), "de");
    loaded.DestroyAll();
}

TEST_F(FileStream, MissingFileLeavesTheObjectAlone)
{
    C_String string("kept");
    EXPECT_FALSE(LoadObjectFromFile(&string, (path.string() + ".missing").c_str()));
    EXPECT_STREQ(string.c_str(), "kept");
}

// Only a regular file is loaded: a FIFO without a writer would hold a plain
// open for good, a device never ends, a folder has no bytes. Each is a file
// that cannot be opened, and the object is left alone.
TEST_F(FileStream, WhatIsNoRegularFileIsNotOpened)
{
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    for (const char* other : {path.c_str(), "/dev/zero", "/"}) {
        SCOPED_TRACE(other);
        C_String string("kept");
        EXPECT_FALSE(LoadObjectFromFile(&string, other));
        EXPECT_STREQ(string.c_str(), "kept");
        std::FILE* file = nullptr;
        EXPECT_EQ(OpenFileForReading(other, &file), FileOpening::NotRegular);
        EXPECT_EQ(file, nullptr);
    }
    std::FILE* file = nullptr;
    errno = 0;
    EXPECT_EQ(OpenFileForReading((path.string() + ".missing").c_str(), &file),
              FileOpening::Failed);
    EXPECT_EQ(errno, ENOENT);
}

// Through a file the budget follows the file's size, and a container that
// loads on past the failures of its entries still reports the file as not
// loaded when the budget ran out.
TEST_F(FileStream, LoadsPastTheBudgetOfTheFileFail)
{
    C_Collection strings;
    C_String text(std::string(300, 'x').c_str());
    // The same string fills all three slots and is written three times, so the load makes three
    // separate objects.
    for (int i = 0; i < 3; ++i)
        strings.Insert(0, &text);
    ASSERT_TRUE(SaveObjectToFile(&strings, path.c_str()));
    strings.Free();
    strings.Init();
    C_Collection loaded;
    ASSERT_TRUE(LoadObjectFromFile(&loaded, path.c_str()));
    EXPECT_EQ(DestroyTree(loaded), 3u);

    ByteWriter file;
    // With the nine that follow, ten headers take 60 bytes, each nested in the one before and each
    // promising MaxEntries slots.
    file.Put<std::uint16_t>(ClassIds::Collection).Put<std::uint32_t>(C_Collection::MaxEntries);
    for (int i = 0; i < 9; ++i)
        file.Put<std::uint16_t>(ClassIds::Collection).Put<std::uint32_t>(C_Collection::MaxEntries);
    std::FILE* out = std::fopen(path.c_str(), "wb");
    std::fwrite(file.bytes.data(), 1, file.bytes.size(), out);
    std::fclose(out);
    SetError(0, 0, 0);
    EXPECT_FALSE(LoadObjectFromFile(&loaded, path.c_str()));
    EXPECT_EQ(ErrorState.code, ErrorCodes::Failed);
    // The failed load leaves the entries it had already made in the collection, so they still have
    // to be destroyed.
    DestroyTree(loaded);
}

// As with a memory reader, a lone byte at the end of a file makes no
// object and stays where it was, for the reader after it.
TEST_F(FileStream, CreateObjectFromStreamLeavesALoneLastByte)
{
    // These are the low bytes of the string's id 13 and the collection's id 22. Taking the absent
    // high byte as zero would create an object, so both show that a full two-byte id is required.
    for (std::uint8_t byte : {std::uint8_t(0x0D), std::uint8_t(0x16)}) {
        std::FILE* out = std::fopen(path.c_str(), "wb");
        std::fputc(byte, out);
        std::fclose(out);
        C_Stream* stream = new C_Stream();
        stream->mode = StreamFileRead;
        stream->file = std::fopen(path.c_str(), "rb");
        EXPECT_EQ(CreateObjectFromStream(stream), nullptr);
        EXPECT_EQ(std::ftell(stream->file), 0);
        std::uint8_t read = 0;
        // The attempt before ran into the end of the file. This read succeeds only if the
        // position, and with it the end-of-file state, was put back.
        EXPECT_TRUE(ReadValue(stream, read));
        EXPECT_EQ(read, byte);
        ReleaseStream(stream);
    }
}

TEST_F(FileStream, CountsBeyondTheFileFailWithoutReading)
{
    ByteWriter bytes;
    // The text claims 2147483647 bytes, but a single one follows, so the load has to fail.
    bytes.Put<std::uint16_t>(ClassIds::String).Put<std::uint32_t>(0x7FFFFFFF).Put<char>('a');
    std::FILE* file = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.bytes.data(), 1, bytes.bytes.size(), file);
    std::fclose(file);
    C_String string;
    EXPECT_FALSE(LoadObjectFromFile(&string, path.c_str()));
}
