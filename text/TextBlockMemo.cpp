#include "text/TextBlockMemo.h"

#include <cstring>
#include <new>

void TextBlockMemo::Recording::AddRun(C_Surface* page, std::int32_t pagePosition,
                                      const C_Vector2D& hotspot, const TransformedPiece* from,
                                      int count)
{
    if (abandoned)
        return;
    if (runCount == MaxRuns || count > MaxPieces - pieceCount) {
        abandoned = true;
        return;
    }
    Run& run = runs[runCount++];
    run.page = page;
    run.pagePosition = pagePosition;
    run.hotspot = hotspot;
    run.first = pieceCount;
    run.count = count;
    std::memcpy(&pieces[pieceCount], from, sizeof(TransformedPiece) * std::size_t(count));
    pieceCount += count;
}

// Only the leading words, which tell the calls of a frame apart, are
// mixed in; calls that differ only further on share a set, and the full
// comparison tells them apart. Each pair of words is multiplied apart, so
// that the products do not wait on each other.
std::uint64_t TextBlockMemo::HashOf(const Key& key)
{
    std::uint64_t sum = 0;
    for (int i = 0; i + 1 < HashedWords; i += 2) {
        const std::uint64_t pair = std::uint64_t(key.words[i]) | std::uint64_t(key.words[i + 1]) << 32;
        sum += (pair ^ std::uint64_t(i)) * (0x9E3779B97F4A7C15u + 2u * std::uint64_t(i));
    }
    sum ^= sum >> 31;
    sum *= 0xBF58476D1CE4E5B9u;
    return sum ^ (sum >> 29);
}

TextBlockMemo::Entry* TextBlockMemo::Find(const Key& key, std::uint64_t hash)
{
    if (entries_ == nullptr)
        return nullptr;
    Entry* set = &entries_[(hash % Sets) * Ways];
    for (int w = 0; w < Ways; ++w) {
        Entry& e = set[w];
        if (e.used && e.hash == hash && std::memcmp(e.key.words, key.words, sizeof key.words) == 0) {
            e.stamp = ++clock_;
            return &e;
        }
    }
    return nullptr;
}

TextBlockMemo::Entry* TextBlockMemo::Keep(const Key& key, std::uint64_t hash,
                                          const Recording& recording)
{
    if (recording.abandoned)
        return nullptr;
    if (entries_ == nullptr) {
        entries_.reset(new (std::nothrow) Entry[Sets * Ways]);
        if (entries_ == nullptr)
            return nullptr;
    }
    Entry* set = &entries_[(hash % Sets) * Ways];
    Entry* slot = &set[0];
    for (int w = 0; w < Ways; ++w) {
        if (!set[w].used) {
            slot = &set[w];
            break;
        }
        if (set[w].stamp - slot->stamp > 0x80000000u) // older, across the clock's wrap
            slot = &set[w];
    }
    Entry& e = *slot;
    e.used = true;
    e.hash = hash;
    e.stamp = ++clock_;
    e.key = key;
    e.runCount = recording.runCount;
    for (int r = 0; r < recording.runCount; ++r)
        e.runs[r] = recording.runs[r];
    std::memcpy(e.pieces, recording.pieces,
                sizeof(TransformedPiece) * std::size_t(recording.pieceCount));
    return &e;
}

void TextBlockMemo::Clear()
{
    if (entries_ == nullptr)
        return;
    for (int i = 0; i < Sets * Ways; ++i)
        entries_[i].used = false;
}
