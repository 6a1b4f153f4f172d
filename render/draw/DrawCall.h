// The transformed drawing's per-call record and its recording. A DrawCall
// is what the direct and scaled paths read besides RasterState; a
// DrawRecorder, when one is active on the calling thread, keeps a copy of
// each such call with the working set it ran in, so that the same call can
// later be drawn again by ReplayDraws without its set-up. Both belong to
// render/draw; the framed images' memo (FramedImageMemo) is the recorder's
// one user.
#pragma once

#include <cstdint>

#include "image/PixelFormat.h"
#include "render/DrawParams.h"
#include "render/RasterState.h"
#include "render/draw/RowRoutines.h"

class C_Image;

// The descriptor of an image without a format: nothing in it is drawn.
inline constexpr PixelFormatInfo NoFormatInfo{};

// The call's source: its colour copy (none for an alpha-only source), its
// usable alpha copy, its size and its layout (the format table's entry or
// the target's descriptor, never copied during the setup).
struct DrawSource {
    const C_Image* colour = nullptr;
    const C_Image* alpha = nullptr;
    std::int32_t width = 0;
    std::int32_t height = 0;
    const PixelFormatInfo* format = &NoFormatInfo;
};

inline bool SameDrawSource(const DrawSource& a, const DrawSource& b)
{
    return a.colour == b.colour && a.alpha == b.alpha && a.width == b.width &&
        a.height == b.height && a.format == b.format;
}

// The source rectangle, resolved and clamped to the source. Filled by
// ResolveSourceArea, which every draw passes before reading it; left
// uninitialised until then, as it is built for every glyph.
struct SourceArea {
    float left, top, right, bottom;
    std::int32_t sx0, sy0, sx1, sy1;
    float width, height;
};

// Everything the geometric paths read besides RasterState.
struct DrawCall {
    DrawParams* params = nullptr;
    DrawSource source;
    SourceArea area;
    float px = 0, py = 0;
    RoutineNeeds needs;
    bool mirrorX = false, mirrorY = false;
};

// The working set a recorded call shares with its neighbours: the sampler
// state with the per-call fields cleared, the call's source, the record the
// call read (the recording's own copy) and the bytewise routines' colour
// mask.
struct RecordedState {
    SamplerState sampler;
    DrawSource source;
    DrawParams params;
    std::uint32_t colourMask = 0;
};

// One recorded direct or scaled draw: the call's own fields (the rest of
// the call is in the shared state), its bounds and that state.
struct RecordedDraw {
    SourceArea area;
    float px = 0, py = 0;
    RoutineNeeds needs;
    bool mirrorX = false, mirrorY = false;
    bool scaled = false;
    bool uniformRows = false; // set by the memo that keeps it (UniformRows.h)
    std::uint16_t state = 0;
    RasterBounds bounds;

    // The call's own fields, kept.
    void Keep(const DrawCall& call)
    {
        area = call.area;
        px = call.px;
        py = call.py;
        needs = call.needs;
        mirrorX = call.mirrorX;
        mirrorY = call.mirrorY;
    }
    // The call again, from its own fields and its shared state.
    DrawCall Call(const RecordedState& shared) const
    {
        DrawCall call;
        call.params = const_cast<DrawParams*>(&shared.params);
        call.source = shared.source;
        call.area = area;
        call.px = px;
        call.py = py;
        call.needs = needs;
        call.mirrorX = mirrorX;
        call.mirrorY = mirrorY;
        return call;
    }
};

// The calls of one recording, in order. Filled under RasterLock by the
// geometric paths of the thread that made it active; anything they cannot
// record (a turned draw, brightness or contrast tables, too many calls)
// abandons the whole recording.
class DrawRecorder {
public:
    static constexpr int MaxDraws = 256;
    static constexpr int MaxStates = 8;

    void Reset()
    {
        drawCount_ = 0;
        stateCount_ = 0;
        abandoned_ = false;
    }
    // Called just before the path draws, with the working set as the path
    // will read it. Defined beside the paths.
    void Add(const DrawCall& call, bool scaled);
    void Abandon() { abandoned_ = true; }

    bool Abandoned() const { return abandoned_; }
    int DrawCount() const { return drawCount_; }
    int StateCount() const { return stateCount_; }
    const RecordedDraw* Draws() const { return draws_; }
    const RecordedState* States() const { return states_; }

private:
    RecordedDraw draws_[MaxDraws];
    RecordedState states_[MaxStates];
    int drawCount_ = 0;
    int stateCount_ = 0;
    bool abandoned_ = false;
};

// The recorder of the calling thread's current recording; none outside one.
extern thread_local DrawRecorder* ActiveDrawRecorder;

// Draws recorded calls again onto the target's colour and alpha images
// (those the recording drew onto), under RasterLock: each in its recorded
// working set, through the same path, so every pixel comes out as the
// recorded call's did for the same source and target pixels.
void ReplayDraws(C_Image* colour, C_Image* alpha, const RecordedDraw* draws, int count,
                 const RecordedState* states);
