// FramedImageMemo: the framed images drawn lately on this thread, each as
// the inputs it was drawn from and the recording of its draws. A GUI draws
// the same nine-piece looks with the same inputs frame after frame; a call
// whose inputs match a kept one is drawn again from the recording, which
// skips the tile grid and the drawing's set-up and gives the same pixels.
//
// The inputs are everything the drawing reads besides pixel values: the
// source and target surfaces with their colour and alpha images (the
// source's device copies too) and every field the drawing reads of those
// images, the source's key colour, the wide-routine switches (together
// the context, numbered as it is first seen), and the call's rectangles,
// position, value and record, all by value. A source with a draw handler
// is never kept. A context is found again without its key being built
// while the objects its key was read from all hold what they held
// (ContextReading); any difference builds the key.
//
// Kept calls are laid out one after another in one buffer, in the order
// they were first drawn, and each remembers the call that followed it: a
// frame that repeats the last one is matched call by call without a
// lookup, reading the buffer front to back. Memory is bounded: when the
// buffer, the lookup table or the shared states run out, the memo starts
// afresh. Each thread has its own memo; the recordings draw under
// RasterLock like every drawing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "render/draw/DrawCall.h"
#include "render/draw/DrawKey.h"
#include "render/draw/FramedImageContext.h"

class C_Rect;
class C_Surface;
class C_Vector2D;

// Set by default; cleared, every framed image is drawn afresh (tests and
// benchmarks compare the two).
extern bool UseFramedImageMemo;

class FramedImageMemo {
public:
    static constexpr std::size_t BufferBytes = std::size_t(4) << 20;
    static constexpr std::uint32_t Slots = 16384; // a power of two; at most half are used
    static constexpr int MaxStates = 256;
    static constexpr int MaxContexts = 32;
    static constexpr std::uint32_t None = 0xFFFFFFFFu;

    // A kept call: its key words and its draws follow it in the buffer.
    struct Entry {
        std::uint64_t hash = 0;
        std::uint32_t next = None; // the call that followed this one
        std::uint16_t keySize = 0;
        std::uint16_t drawCount = 0;
        bool result = false;

        const std::uint32_t* Key() const;
        const RecordedDraw* Draws() const;
    };

    FramedImageMemo();
    ~FramedImageMemo();
    FramedImageMemo(const FramedImageMemo&) = delete;
    FramedImageMemo& operator=(const FramedImageMemo&) = delete;

    // The number of the context in the key (the source, the target and
    // what the drawing reads of them), the same for the same context while
    // it is remembered; false when no memory for the contexts can be had.
    // What the key was read from is kept with it (ContextReading).
    bool ContextNumber(const DrawKey& context, const C_Surface* source, const C_Surface* target,
                       std::uint32_t& number);
    // The number of the context of a draw from `source` onto `target`
    // without building its key: true when a kept context of the two was
    // read from objects that all still hold what they held then, so that
    // the key built now would be that context's. Hands back the target's
    // colour and alpha images then. False otherwise; the caller then builds
    // the key and asks ContextNumber.
    bool KnownContext(const C_Surface* source, const C_Surface* target, std::uint32_t& number,
                      C_Image*& targetColour, C_Image*& targetAlpha);
    // The kept call with this key; none when there is none. Tries the call
    // that followed the last one first.
    const Entry* Find(const DrawKey& key);
    // Keeps the recording as the call with this key and its result; the
    // recording's states are shared with the calls already kept. Nothing
    // is kept when the recording was abandoned.
    void Keep(const DrawKey& key, const DrawRecorder& recorder, bool result);
    void Clear();

    const RecordedState* States() const { return states_.get(); }
    std::uint32_t EntryCount() const { return entries_; }
    std::size_t BufferUsed() const { return used_; }

private:
    const Entry* At(std::uint32_t offset) const;
    void Follow(std::uint32_t offset);
    int ShareState(const RecordedState& state);
    void KeepReading(int slot, const C_Surface* source, const C_Surface* target);

    std::unique_ptr<std::byte[]> buffer_;
    std::size_t used_ = 0;
    std::unique_ptr<std::uint32_t[]> slots_; // entry offsets by hash
    std::uint32_t entries_ = 0;
    std::uint32_t last_ = None; // the entry found or kept last
    std::unique_ptr<RecordedState[]> states_;
    int stateCount_ = 0;
    struct Context {
        std::uint32_t words[DrawKey::Capacity];
        int size = 0;
        std::uint32_t number = 0;
    };
    std::unique_ptr<Context[]> contexts_;
    // Beside each context what its key was read from, and the two surfaces
    // alone in a table of their own: the search for a source and a target
    // reads these few lines only.
    std::unique_ptr<ContextReading[]> readings_;
    struct SurfacePair {
        const C_Surface* source = nullptr;
        const C_Surface* target = nullptr;
    };
    std::unique_ptr<SurfacePair[]> pairs_;
    int contextCount_ = 0;
    int lastContext_ = 0;
    int nextContext_ = 0; // the one replaced next once all are in use
    std::uint32_t nextNumber_ = 0;
};

// The calling thread's memo.
FramedImageMemo& ThreadFramedImageMemo();

// The context of a framed image draw into `context` and the call's own
// inputs into `call`; false when the call may not be kept (no source or
// target, or a draw handler). Also hands back the target's
// colour and alpha images, which a replay draws onto.
// The call's own inputs into `call`, after a first word for the context's
// number, which the caller sets.
void BuildFramedImageCallKey(DrawKey& call, const C_Rect* sourceRect, const C_Rect* viewport,
                             const C_Rect* clip, const C_Vector2D& position, float value,
                             const DrawParams* params, const C_Rect* destRect);

bool BuildFramedImageKeys(DrawKey& context, DrawKey& call, C_Surface* source, C_Surface* target,
                          const C_Rect* sourceRect, const C_Rect* viewport, const C_Rect* clip,
                          const C_Vector2D& position, float value, const DrawParams* params,
                          const C_Rect* destRect, C_Image*& targetColour, C_Image*& targetAlpha);
