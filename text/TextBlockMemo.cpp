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
    return (sum ^ (sum >> 29)) | 1;
}

// A key may sit in either of two sets its hash picks, which keeps the
// calls of a frame from crowding one set.
void TextBlockMemo::SetsOf(std::uint64_t hash, std::uint64_t (&sets)[2])
{
    sets[0] = (hash >> 32) % Sets; // the low bit is always set
    sets[1] = (hash >> 48) % Sets;
}

TextBlockMemo::Entry* TextBlockMemo::Find(const Key& key, std::uint64_t hash)
{
    if (entries_ == nullptr)
        return nullptr;
    std::uint64_t sets[2];
    SetsOf(hash, sets);
    for (std::uint64_t set : sets) {
        Tags& tags = tags_[set];
        for (int w = 0; w < Ways; ++w) {
            if (tags.hashes[w] != hash)
                continue;
            Entry& e = entries_[set * Ways + std::uint64_t(w)];
            if (std::memcmp(e.key.words, key.words, sizeof key.words) == 0) {
                tags.stamps[w] = ++clock_;
                return &e;
            }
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
        tags_.reset(new (std::nothrow) Tags[Sets]);
        entries_.reset(tags_ != nullptr ? new (std::nothrow) Entry[Sets * Ways] : nullptr);
        if (entries_ == nullptr)
            return nullptr;
    }
    // A free entry of either set, else the least recently used of both.
    std::uint64_t sets[2];
    SetsOf(hash, sets);
    std::uint64_t set = sets[0];
    int slot = -1;
    for (std::uint64_t s : sets) {
        const Tags& tags = tags_[s];
        for (int w = 0; w < Ways; ++w) {
            if (tags.hashes[w] == 0) {
                set = s;
                slot = w;
                break;
            }
            // Older, across the clock's wrap.
            if (slot < 0 || tags.stamps[w] - tags_[set].stamps[slot] > 0x80000000u) {
                set = s;
                slot = w;
            }
        }
        if (tags.hashes[slot] == 0 && set == s)
            break;
    }
    Tags& tags = tags_[set];
    tags.hashes[slot] = hash;
    tags.stamps[slot] = ++clock_;
    Entry& e = entries_[set * Ways + std::uint64_t(slot)];
    e.key = key;
    e.runCount = recording.runCount;
    for (int r = 0; r < recording.runCount; ++r)
        e.runs[r] = recording.runs[r];
    std::memcpy(e.pieces, recording.pieces,
                sizeof(TransformedPiece) * std::size_t(recording.pieceCount));
    return &e;
}

void TextBlockMemo::Forget(const Entry& entry)
{
    const std::ptrdiff_t index = &entry - entries_.get();
    tags_[index / Ways].hashes[index % Ways] = 0;
}

void TextBlockMemo::Clear()
{
    if (tags_ == nullptr)
        return;
    for (int i = 0; i < Sets; ++i)
        tags_[i] = Tags();
}
