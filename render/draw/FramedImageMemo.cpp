/*
 * Turns a framed image draw into keys, looks the call up among recorded ones and stores new
 * recordings. A caller gets the context's number from KnownContext or, failing that, from
 * BuildFramedImageKeys and ContextNumber, writes it into the call key's first word, and asks Find;
 * after a miss, Keep stores what the recorder holds. Find and Keep both end in Follow, which links
 * successive calls so that the next Find can guess its entry. Entries refer to each other by
 * buffer offset and to shared states by index, so Clear resets buffer, lookup table and states
 * together.
 */
#include "render/draw/FramedImageMemo.h"

#include <cstring>
#include <new>

#include "core/Rect.h"
#include "core/ValueTypes.h"
#include "render/Channel.h"
#include "render/Surface.h"
#include "render/draw/UniformRows.h"
#include "render/draw/WideSamplers.h"

bool UseFramedImageMemo = true;

namespace {

// Stands in for a modulo, which holds only while Slots is a power of two: 16384 gives the mask
// 16383.
constexpr std::uint32_t SlotMask = FramedImageMemo::Slots - 1;
constexpr std::size_t DrawAlignment = alignof(RecordedDraw) > alignof(FramedImageMemo::Entry)
    ? alignof(RecordedDraw)
    : alignof(FramedImageMemo::Entry);
// Bytes of the expected next call fetched ahead: its key and a few draws.
constexpr std::uint32_t PrefetchBytes = 768;

// Integer division drops the remainder, so 13 bytes at alignment 8 give 20 / 8 * 8 = 16, while 16
// stays 16.
constexpr std::size_t AlignUp(std::size_t bytes, std::size_t alignment)
{
    return (bytes + alignment - 1) / alignment * alignment;
}

// The key words start right after the entry, the draws at the next
// multiple of their alignment.
constexpr std::size_t KeyOffset = AlignUp(sizeof(FramedImageMemo::Entry), alignof(std::uint32_t));

std::size_t DrawsOffset(std::size_t keySize)
{
    return AlignUp(KeyOffset + keySize * sizeof(std::uint32_t), DrawAlignment);
}

// The size is rounded up so that the entry placed right behind this one again starts at a multiple
// of Entry's alignment.
std::size_t EntryBytes(std::size_t keySize, std::size_t drawCount)
{
    return AlignUp(DrawsOffset(keySize) + drawCount * sizeof(RecordedDraw),
                   alignof(FramedImageMemo::Entry));
}

static_assert(alignof(FramedImageMemo::Entry) <= DrawAlignment);
// Clear forgets the draws by resetting counters and runs no destructors, which is only right for a
// type like this.
static_assert(std::is_trivially_copyable_v<RecordedDraw>);

// A channel's image and device copy, or empty entries without the channel.
void PutChannel(DrawKey& key, const C_Channel* channel, bool deviceCopy)
{
    // An absent channel is put as null rather than left out, so that a missing colour channel and
    // a missing alpha channel give different keys.
    key.Put(channel != nullptr ? static_cast<const C_Image*>(channel->image) : nullptr);
    if (deviceCopy)
        key.Put(channel != nullptr ? static_cast<const C_Image*>(channel->deviceCopy) : nullptr);
}

bool SameState(const RecordedState& a, const RecordedState& b)
{
    // The sampler is compared byte by byte; bytes that differ without meaning cost at most a
    // second stored state, never a wrong match.
    return a.colourMask == b.colourMask && SameDrawSource(a.source, b.source) &&
        std::memcmp(&a.sampler, &b.sampler, sizeof a.sampler) == 0 &&
        SameDrawParams(a.params, b.params);
}

} // namespace

// Works only on an entry inside the buffer: a copied Entry has no key words or draws behind it.
const std::uint32_t* FramedImageMemo::Entry::Key() const
{
    return reinterpret_cast<const std::uint32_t*>(reinterpret_cast<const std::byte*>(this) +
                                                  KeyOffset);
}

const RecordedDraw* FramedImageMemo::Entry::Draws() const
{
    return reinterpret_cast<const RecordedDraw*>(reinterpret_cast<const std::byte*>(this) +
                                                 DrawsOffset(keySize));
}

FramedImageMemo::FramedImageMemo() = default;
FramedImageMemo::~FramedImageMemo() = default;

const FramedImageMemo::Entry* FramedImageMemo::At(std::uint32_t offset) const
{
    return reinterpret_cast<const Entry*>(buffer_.get() + offset);
}

// Overwrites the previous entry's link each time, so it names the latest successor. Once calls A,
// B, C start over with A, C links back to A and the whole frame is predicted.
void FramedImageMemo::Follow(std::uint32_t offset)
{
    if (last_ != None)
        reinterpret_cast<Entry*>(buffer_.get() + last_)->next = offset;
    last_ = offset;
    // The call expected next is read when it comes; its first lines are
    // fetched while the caller does its own work in between.
    const std::uint32_t next = At(offset)->next;
    // At most 768 / 64 = 12 lines are fetched, and none past the bytes in use.
    if (next != None)
        for (std::uint32_t line = 0; line < PrefetchBytes && next + line < used_; line += 64)
            __builtin_prefetch(buffer_.get() + next + line);
}

bool FramedImageMemo::KnownContext(const C_Surface* source, const C_Surface* target,
                                   std::uint32_t& number, C_Image*& targetColour,
                                   C_Image*& targetAlpha)
{
    // Starts at the last hit and wraps: with four contexts and the last at 2, the order is 2, 3,
    // 0, 1. Before the tables exist the count is 0, so they aren't touched.
    for (int k = 0, i = lastContext_; k < contextCount_; ++k, i = i + 1 < contextCount_ ? i + 1 : 0)
        if (pairs_[i].source == source && pairs_[i].target == target) {
            // The search can stop here, as KeepReading leaves no second slot with the same two
            // surfaces.
            if (!readings_[i].Unchanged(source, target, targetColour, targetAlpha))
                return false;
            lastContext_ = i;
            number = contexts_[i].number;
            return true;
        }
    return false;
}

bool FramedImageMemo::ContextNumber(const DrawKey& context, const C_Surface* source,
                                    const C_Surface* target, std::uint32_t& number)
{
    if (contexts_ == nullptr || readings_ == nullptr || pairs_ == nullptr) {
        contexts_.reset(new (std::nothrow) Context[MaxContexts]);
        readings_.reset(new (std::nothrow) ContextReading[MaxContexts]);
        pairs_.reset(new (std::nothrow) SurfacePair[MaxContexts]);
        if (contexts_ == nullptr || readings_ == nullptr || pairs_ == nullptr) {
            // One missing table is enough for the test above to try the allocation again on the
            // next call.
            contexts_.reset();
            contextCount_ = 0;
            return false;
        }
    }
    // From the one found last, round the ring: a frame's calls come in
    // runs of the same source.
    for (int k = 0, i = lastContext_; k < contextCount_; ++k, i = i + 1 < contextCount_ ? i + 1 : 0)
        if (context.Matches(contexts_[i].words, contexts_[i].size)) {
            lastContext_ = i;
            number = contexts_[i].number;
            // The key matched although KnownContext may have failed, so the reading is renewed to
            // let the next call take the short way.
            KeepReading(i, source, target);
            return true;
        }
    // A new context takes a number never given before, so calls kept under
    // a context that was replaced match nothing.
    if (nextNumber_ == None) {
        Clear();
        contextCount_ = 0;
        nextNumber_ = 0;
    }
    int slot = contextCount_;
    if (contextCount_ < MaxContexts) {
        ++contextCount_;
    } else {
        // With all slots taken, contexts are replaced in turn, whichever was used last.
        slot = nextContext_;
        nextContext_ = (nextContext_ + 1) % MaxContexts;
    }
    Context& fresh = contexts_[slot];
    std::memcpy(fresh.words, context.Words(), std::size_t(context.Size()) * sizeof(std::uint32_t));
    fresh.size = context.Size();
    fresh.number = nextNumber_++;
    KeepReading(slot, source, target);
    lastContext_ = slot;
    number = fresh.number;
    return true;
}

void FramedImageMemo::KeepReading(int slot, const C_Surface* source, const C_Surface* target)
{
    // One reading a pair: an older context of the same surfaces (kept
    // before something of theirs changed) is found by its key alone.
    for (int i = 0; i < contextCount_; ++i)
        if (i != slot && pairs_[i].source == source && pairs_[i].target == target)
            pairs_[i] = SurfacePair();
    pairs_[slot] = SurfacePair{source, target};
    // The reading vouches for the key's number later, so the surfaces must not change between
    // building the key and this point.
    readings_[slot].Read(source, target);
}

// The returned entry stays valid until the next Clear, which Keep may trigger.
const FramedImageMemo::Entry* FramedImageMemo::Find(const DrawKey& key)
{
    if (buffer_ == nullptr)
        return nullptr;
    if (last_ != None) {
        const std::uint32_t next = At(last_)->next;
        if (next != None) {
            const Entry* predicted = At(next);
            // The whole key is compared, so a wrong guess costs only the lookup below; a right one
            // saves even the hash.
            if (key.Matches(predicted->Key(), predicted->keySize)) {
                Follow(next);
                return predicted;
            }
        }
    }
    const std::uint64_t hash = key.Hash();
    // Linear probing from the hash's home slot, going on from 16383 to 0. It ends because Keep
    // fills at most half the slots, which leaves empty ones.
    for (std::uint32_t i = std::uint32_t(hash) & SlotMask;; i = (i + 1) & SlotMask) {
        const std::uint32_t offset = slots_[i];
        if (offset == None)
            return nullptr;
        const Entry* entry = At(offset);
        // Different keys can share a hash, so the key words decide.
        if (entry->hash == hash && key.Matches(entry->Key(), entry->keySize)) {
            Follow(offset);
            return entry;
        }
    }
}

// Doesn't check for room: Keep makes sure beforehand that all of the recorder's states would fit.
int FramedImageMemo::ShareState(const RecordedState& state)
{
    for (int i = 0; i < stateCount_; ++i)
        if (SameState(states_[i], state))
            return i;
    states_[stateCount_] = state;
    return stateCount_++;
}

void FramedImageMemo::Keep(const DrawKey& key, const DrawRecorder& recorder, bool result)
{
    if (recorder.Abandoned())
        return;
    const std::size_t bytes =
        EntryBytes(std::size_t(key.Size()), std::size_t(recorder.DrawCount()));
    // Counts every state of the recorder as new, so 250 kept and 7 recorded start afresh even if
    // some could be shared.
    if (used_ + bytes > BufferBytes || entries_ >= Slots / 2 ||
        stateCount_ + recorder.StateCount() > MaxStates)
        Clear();
    if (bytes > BufferBytes)
        return;
    if (buffer_ == nullptr) {
        buffer_.reset(new (std::nothrow) std::byte[BufferBytes]);
        slots_.reset(new (std::nothrow) std::uint32_t[Slots]);
        states_.reset(new (std::nothrow) RecordedState[MaxStates]);
        if (buffer_ == nullptr || slots_ == nullptr || states_ == nullptr) {
            // Find takes a present buffer to mean that the slots exist too, so the buffer must not
            // stay without them.
            buffer_.reset();
            return;
        }
        // The new slot array is uninitialised; probing relies on None in the empty ones.
        Clear();
    }
    // Maps the recorder's state numbers to the memo's: if its states 0 and 1 land at 5 and 9, a
    // draw with state 1 is stored with 9.
    int shared[DrawRecorder::MaxStates];
    for (int s = 0; s < recorder.StateCount(); ++s)
        shared[s] = ShareState(recorder.States()[s]);

    const auto offset = std::uint32_t(used_);
    std::byte* at = buffer_.get() + used_;
    Entry* entry = new (at) Entry();
    entry->hash = key.Hash();
    entry->keySize = std::uint16_t(key.Size());
    entry->drawCount = std::uint16_t(recorder.DrawCount());
    entry->result = result;
    std::memcpy(at + KeyOffset, key.Words(), std::size_t(key.Size()) * sizeof(std::uint32_t));
    std::byte* draws = at + DrawsOffset(std::size_t(key.Size()));
    for (int d = 0; d < recorder.DrawCount(); ++d) {
        const RecordedDraw& recorded = recorder.Draws()[d];
        RecordedDraw* draw =
            new (draws + std::size_t(d) * sizeof(RecordedDraw)) RecordedDraw(recorded);
        draw->state = std::uint16_t(shared[recorded.state]);
        // Decided once here from the pixels as they are; the replay looks at
        // each source row again, as the pixels alone may change.
        draw->uniformRows = HasUniformRows(recorded, recorder.States()[recorded.state]);
    }
    used_ += bytes;
    ++entries_;
    // Doesn't look for an equal key, so call Keep only after Find has missed; a duplicate would
    // take up room behind the first.
    std::uint32_t i = std::uint32_t(entry->hash) & SlotMask;
    while (slots_[i] != None)
        i = (i + 1) & SlotMask;
    slots_[i] = offset;
    Follow(offset);
}

// Keeps the allocated memory, the contexts and their numbers. Entry pointers handed out earlier
// must not be used afterwards.
void FramedImageMemo::Clear()
{
    used_ = 0;
    entries_ = 0;
    // A leftover offset would make Follow write a link into bytes that now belong to something
    // else.
    last_ = None;
    stateCount_ = 0;
    if (slots_ != nullptr)
        for (std::uint32_t i = 0; i < Slots; ++i)
            slots_[i] = None;
}

FramedImageMemo& ThreadFramedImageMemo()
{
    static thread_local FramedImageMemo memo;
    return memo;
}

void BuildFramedImageCallKey(DrawKey& call, const C_Rect* sourceRect, const C_Rect* viewport,
                             const C_Rect* clip, const C_Vector2D& position, float value,
                             const DrawParams* params, const C_Rect* destRect)
{
    call.Clear();
    // Zero is also the first real context's number, so a caller that forgets to set this word
    // could match that context's calls.
    call.Put(std::uint32_t(0)); // the context's number, set by the caller
    call.Put(sourceRect);
    call.Put(viewport);
    call.Put(clip);
    call.Put(destRect);
    call.Put(position);
    call.Put(value);
    call.Put(params);
}

bool BuildFramedImageKeys(DrawKey& context, DrawKey& call, C_Surface* source, C_Surface* target,
                          const C_Rect* sourceRect, const C_Rect* viewport, const C_Rect* clip,
                          const C_Vector2D& position, float value, const DrawParams* params,
                          const C_Rect* destRect, C_Image*& targetColour, C_Image*& targetAlpha)
{
    context.Clear();
    call.Clear();
    // Set before any early return, so a refused draw leaves null images and empty keys.
    targetColour = targetAlpha = nullptr;
    if (source == nullptr || target == nullptr || source->drawHandler != nullptr)
        return false;
    C_Channel* colour = nullptr;
    C_Channel* alpha = nullptr;
    context.Put(static_cast<const void*>(source));
    context.Put(source->colour);
    source->FindColourAndAlpha(&colour, &alpha);
    PutChannel(context, colour, true);
    PutChannel(context, alpha, true);
    context.Put(static_cast<const void*>(target));
    // Reuses the two channel pointers, so the source's channels must be in the key by now.
    target->FindColourAndAlpha(&colour, &alpha);
    PutChannel(context, colour, false);
    PutChannel(context, alpha, false);
    targetColour = colour != nullptr ? colour->image : nullptr;
    targetAlpha = alpha != nullptr ? alpha->image : nullptr;
    context.Put(RoutineSwitchWord());

    BuildFramedImageCallKey(call, sourceRect, viewport, clip, position, value, params, destRect);
    return true;
}
