// The framed images' memo: a call drawn again from its recording gives the
// pixels of the same call drawn afresh, and any input that changes is
// drawn afresh.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "core/ErrorState.h"
#include "core/Collection.h"
#include "core/Rect.h"
#include "render/Channel.h"
#include "render/draw/DrawKey.h"
#include "render/draw/DrawTestSupport.h"
#include "render/draw/FramedImage.h"
#include "render/draw/FramedImageMemo.h"
#include "render/draw/WideSamplers.h"

namespace {

constexpr int TargetWidth = 48, TargetHeight = 36;

// Restores the memo switch and starts every test with an empty memo.
class MemoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_ = UseFramedImageMemo;
        UseFramedImageMemo = true;
        ThreadFramedImageMemo().Clear();
    }
    void TearDown() override
    {
        UseFramedImageMemo = saved_;
        ThreadFramedImageMemo().Clear();
    }

private:
    bool saved_ = true;
};

// The inputs of one framed image draw.
struct Call {
    C_Rect dest = AbsoluteRect(3, 2, 41, 31);
    bool hasSourceRect = false;
    C_Rect sourceRect;
    bool hasViewport = false;
    C_Rect viewport;
    bool hasClip = false;
    C_Rect clip;
    C_Vector2D position;
    DrawParams params;
};

// A background every blend changes, and an empty coverage image (draws
// onto a target with one write it).
void Paint(const TestTarget& target)
{
    for (int y = 0; y < TargetHeight; ++y)
        for (int x = 0; x < TargetWidth; ++x)
            SetPixel(target.Colour(), x, y,
                     0xFF000000u | std::uint32_t(x * 5) << 16 | std::uint32_t(y * 7));
    if (target.surface->FindImage(ChannelIds::Alpha) != nullptr)
        for (int y = 0; y < TargetHeight; ++y)
            for (int x = 0; x < TargetWidth; ++x)
                SetPixel(target.Coverage(), x, y, 0);
}

struct Outcome {
    bool result;
    std::vector<std::uint32_t> pixels;
};

Outcome Draw(TestSource& source, TestTarget& target, const Call& call)
{
    Paint(target);
    DrawParams params = call.params;
    const bool result = DrawFramedImage(
        &source.surface, target.surface, call.hasSourceRect ? &call.sourceRect : nullptr,
        call.hasViewport ? &call.viewport : nullptr, call.hasClip ? &call.clip : nullptr,
        call.position, 0, &params, &call.dest);
    return {result, target.Pixels()};
}

Outcome DrawAfresh(TestSource& source, TestTarget& target, const Call& call)
{
    UseFramedImageMemo = false;
    Outcome outcome = Draw(source, target, call);
    UseFramedImageMemo = true;
    return outcome;
}

// A source of 12 x 10 with a gradient and, when it has one, an alpha image
// running through 0, 255 and values between.
void FillSource(TestSource& source)
{
    if (source.colour != nullptr)
        source.FillGradient();
    if (source.alpha != nullptr)
        for (int y = 0; y < source.alpha->height; ++y)
            for (int x = 0; x < source.alpha->width; ++x)
                SetPixel(*source.alpha, x, y, std::uint32_t((x * 37 + y * 11) % 5 * 255 / 4));
}

struct MemoCase {
    const char* name;
    bool sourceAlpha, alphaOnly, targetAlpha;
    bool kept; // false: the call cannot be recorded and is drawn afresh every time
    std::function<void(Call&)> set;
};

const MemoCase Cases[] = {
    {"stretched", false, false, false, true, [](Call&) {}},
    {"stretched with alpha", true, false, false, true, [](Call&) {}},
    {"tiled both ways", true, false, false, true,
     [](Call& c) { c.params.fillModeX = c.params.fillModeY = 1; }},
    {"tiled across, phase and hotspot", true, false, false, true,
     [](Call& c) {
         c.params.fillModeX = 1;
         c.params.tileOffset = C_Vector2D(5, 3, 0x11);
         c.params.hotspot = C_Vector2D(2, 1, 0x22);
     }},
    {"tiled down, mirrored", false, false, false, true,
     [](Call& c) {
         c.params.fillModeY = 1;
         c.params.mirrorX = c.params.mirrorY = 1;
     }},
    {"tiled, translucent, onto coverage", true, false, true, true,
     [](Call& c) {
         c.params.fillModeX = c.params.fillModeY = 1;
         c.params.opacity = 0.6f;
     }},
    {"alpha only, tinted", false, true, false, true,
     [](Call& c) {
         c.params.fillModeX = c.params.fillModeY = 1;
         c.params.tintColour = C_Color(0.2f, 0.7f, 0.4f, 1);
     }},
    {"source rectangle, clip and viewport", true, false, false, true,
     [](Call& c) {
         c.params.fillModeX = c.params.fillModeY = 1;
         c.hasSourceRect = true;
         c.sourceRect = AbsoluteRect(2, 1, 9, 7);
         c.hasViewport = true;
         c.viewport = AbsoluteRect(4, 3, 44, 33);
         c.hasClip = true;
         c.clip = AbsoluteRect(6, 0, 30, 25);
     }},
    {"wrapped copies", false, false, false, true,
     [](Call& c) {
         c.params.wrapX = c.params.wrapY = 1;
         c.position = C_Vector2D(30, 20);
     }},
    {"keyed and filtered", false, false, false, true,
     [](Call& c) {
         c.params.keyEnabled = 1;
         c.params.keyColour = C_Color(0, 0, 0, 1);
         c.params.filter = 1;
         c.dest = AbsoluteRect(1.5f, 2.25f, 37.75f, 30.5f);
     }},
    {"missing the target", false, false, false, true,
     [](Call& c) { c.position = C_Vector2D(500, 500); }},
    {"turned", true, false, false, false,
     [](Call& c) {
         c.params.fillModeX = c.params.fillModeY = 1;
         c.params.angle = 30;
     }},
    {"brightness and contrast", false, false, false, false,
     [](Call& c) {
         c.params.brightnessEnabled = 1;
         c.params.brightness = C_Color(0.2f, -0.1f, 0.3f, 0);
         c.params.contrastEnabled = 1;
         c.params.contrast = C_Color(1.5f, 0.5f, 1, 0);
     }},
};

// Every case: the recorded call and its replay give the pixels and the
// result of the call drawn afresh, and only a recordable call is kept.
TEST_F(MemoTest, ReplayGivesThePixelsOfTheFreshDraw)
{
    for (const MemoCase& c : Cases) {
        SCOPED_TRACE(c.name);
        ThreadFramedImageMemo().Clear();
        TestSource source(12, 10, !c.alphaOnly, c.sourceAlpha || c.alphaOnly);
        FillSource(source);
        TestTarget target(TargetWidth, TargetHeight, c.targetAlpha);
        Call call;
        c.set(call);
        const Outcome fresh = DrawAfresh(source, target, call);
        const Outcome recorded = Draw(source, target, call);
        const std::uint32_t kept = ThreadFramedImageMemo().EntryCount();
        EXPECT_EQ(kept, c.kept ? 1u : 0u);
        const Outcome replayed = Draw(source, target, call);
        EXPECT_EQ(ThreadFramedImageMemo().EntryCount(), kept);
        EXPECT_EQ(recorded.result, fresh.result);
        EXPECT_EQ(replayed.result, fresh.result);
        EXPECT_EQ(recorded.pixels, fresh.pixels);
        EXPECT_EQ(replayed.pixels, fresh.pixels);
    }
}

struct Change {
    const char* name;
    bool drawnAfresh; // a new entry, not a replay
    std::function<void(TestSource&, TestTarget&, Call&)> apply;
};

// After a call is kept, each change of an input: the next call gives the
// fresh draw's pixels of the changed inputs; a change of the pixels alone
// is replayed (the recording reads the pixels as they are), any other is
// drawn afresh.
TEST_F(MemoTest, ChangedInputsAreDrawnAfresh)
{
    const Change changes[] = {
        {"source pixels", false,
         [](TestSource& s, TestTarget&, Call&) { SetPixel(*s.colour, 3, 3, 0xFF123456u); }},
        {"source copy resized", true,
         [](TestSource& s, TestTarget&, Call&) { s.colour->width = 8; }},
        {"source copy replaced", true,
         [](TestSource& s, TestTarget&, Call&) {
             C_Image* other = NewImage(12, 10);
             for (int y = 0; y < 10; ++y)
                 for (int x = 0; x < 12; ++x)
                     SetPixel(*other, x, y, 0xFF0000FFu);
             s.surface.FindChannel(ChannelIds::Colour)->deviceCopy = other;
             delete s.colour;
             s.colour = other;
         }},
        {"source key colour", true,
         [](TestSource& s, TestTarget&, Call&) {
             s.surface.colour = new C_Color(0.0f, 0.0f, 0.0f, 1.0f); // the surface owns it
         }},
        {"opacity", true, [](TestSource&, TestTarget&, Call& c) { c.params.opacity = 0.5f; }},
        {"tile offset -0", true,
         [](TestSource&, TestTarget&, Call& c) { c.params.tileOffset.x = -0.0f; }},
        {"destination", true,
         [](TestSource&, TestTarget&, Call& c) { c.dest = AbsoluteRect(5, 2, 41, 31); }},
        {"clip", true,
         [](TestSource&, TestTarget&, Call& c) {
             c.hasClip = true;
             c.clip = AbsoluteRect(0, 0, 20, 20);
         }},
        {"target turned bottom-up", true,
         [](TestSource&, TestTarget& t, Call&) { t.Colour().bottomUp = 1; }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        ThreadFramedImageMemo().Clear();
        TestSource source(12, 10, true, true);
        FillSource(source);
        TestTarget target(TargetWidth, TargetHeight);
        Call call;
        call.params.fillModeX = call.params.fillModeY = 1;
        Draw(source, target, call);
        ASSERT_EQ(ThreadFramedImageMemo().EntryCount(), 1u);
        change.apply(source, target, call);
        const Outcome changed = Draw(source, target, call);
        EXPECT_EQ(ThreadFramedImageMemo().EntryCount(), change.drawnAfresh ? 2u : 1u);
        const Outcome fresh = DrawAfresh(source, target, call);
        EXPECT_EQ(changed.result, fresh.result);
        EXPECT_EQ(changed.pixels, fresh.pixels);
    }
}

// A draw handler that draws nothing and counts its calls.
int HandlerCalls = 0;
bool CountingHandler(C_Surface*, const C_Rect*, const C_Rect*, const C_Rect*, const C_Vector2D&,
                     float, DrawParams*)
{
    ++HandlerCalls;
    return true;
}

// A kept context is found again without its key while its surfaces, their
// channel lists and every channel and image it was read from are as they
// were; each change below of what the key is built from, also one made in
// place in an object the surfaces still hold, is drawn afresh.
TEST_F(MemoTest, ChangedChannelsAreDrawnAfresh)
{
    // `entries`: the memo's entries after the changed call: 2 when it was
    // drawn afresh and kept, 1 when its key is the kept one after all (an
    // empty slot changes no channel found) or it cannot be kept.
    struct ChannelChange {
        const char* name;
        int entries;
        std::function<void(TestSource&)> prepare;
        std::function<void(TestSource&, TestTarget&)> apply;
    };
    const auto none = [](TestSource&) {};
    const ChannelChange changes[] = {
        {"colour channel renumbered", 2, none,
         [](TestSource& s, TestTarget&) { s.surface.FindChannel(ChannelIds::Colour)->id = 7; }},
        {"alpha channel put first", 2, none,
         [](TestSource& s, TestTarget&) {
             C_Image* image = NewImage(12, 10, PixelFormats::Grey8);
             for (int y = 0; y < 10; ++y)
                 for (int x = 0; x < 12; ++x)
                     SetPixel(*image, x, y, 255);
             s.surface.channels->Insert(0, new C_Channel(image, ChannelIds::Alpha, 0));
         }},
        {"empty slot put first", 1, none,
         [](TestSource& s, TestTarget&) { s.surface.channels->Insert(0, nullptr); }},
        {"alpha device copy dropped", 2, none,
         [](TestSource& s, TestTarget&) {
             s.surface.FindChannel(ChannelIds::Alpha)->deviceCopy = nullptr;
             delete s.alpha;
             s.alpha = nullptr;
         }},
        {"key colour changed in place", 2,
         [](TestSource& s) { s.surface.colour = new C_Color(0.0f, 0.0f, 0.0f, 1.0f); },
         [](TestSource& s, TestTarget&) { s.surface.colour->green = 1.0f; }},
        {"key colour dropped", 2,
         [](TestSource& s) { s.surface.colour = new C_Color(0.0f, 0.0f, 0.0f, 1.0f); },
         [](TestSource& s, TestTarget&) {
             delete s.surface.colour;
             s.surface.colour = nullptr;
         }},
        {"target gains coverage", 2, none,
         [](TestSource&, TestTarget& t) {
             t.surface->SetChannelImage(NewImage(TargetWidth, TargetHeight, PixelFormats::Grey8),
                                        ChannelIds::Alpha);
         }},
        {"target image's format", 1, none,
         [](TestSource&, TestTarget& t) { t.Colour().format = PixelFormats::None; }},
        {"draw handler", 1, none,
         [](TestSource& s, TestTarget&) { s.surface.drawHandler = CountingHandler; }},
    };
    for (const ChannelChange& change : changes) {
        SCOPED_TRACE(change.name);
        ThreadFramedImageMemo().Clear();
        TestSource source(12, 10, true, true);
        FillSource(source);
        change.prepare(source);
        TestTarget target(TargetWidth, TargetHeight);
        Call call;
        call.params.fillModeX = call.params.fillModeY = 1;
        Draw(source, target, call);
        Draw(source, target, call); // the context found without its key
        ASSERT_EQ(ThreadFramedImageMemo().EntryCount(), 1u);
        change.apply(source, target);
        HandlerCalls = 0;
        const Outcome changed = Draw(source, target, call);
        const int handlerCalls = HandlerCalls;
        const Outcome fresh = DrawAfresh(source, target, call);
        EXPECT_EQ(handlerCalls, HandlerCalls - handlerCalls);
        EXPECT_EQ(changed.result, fresh.result);
        EXPECT_EQ(changed.pixels, fresh.pixels);
        EXPECT_EQ(ThreadFramedImageMemo().EntryCount(), std::uint32_t(change.entries));
    }
}

// The wide routines chosen differ by switch, and so does the key.
TEST_F(MemoTest, RoutineSwitchesArePartOfTheInputs)
{
    TestSource source(12, 10, true, true);
    FillSource(source);
    TestTarget target(TargetWidth, TargetHeight);
    Call call;
    call.params.fillModeX = 1;
    const bool saved = UseWideRoutines;
    const Outcome wide = Draw(source, target, call);
    UseWideRoutines = !saved;
    const Outcome other = Draw(source, target, call);
    EXPECT_EQ(ThreadFramedImageMemo().EntryCount(), 2u);
    UseWideRoutines = saved;
    EXPECT_EQ(other.pixels, wide.pixels);
}

// A call that fails (a target of unknown format) reports its failure
// every time: it is never kept.
TEST_F(MemoTest, FailuresAreNotKept)
{
    TestSource source(12, 10);
    FillSource(source);
    TestTarget target(TargetWidth, TargetHeight);
    target.Colour().format = PixelFormat(200);
    Call call;
    DrawParams params;
    for (int i = 0; i < 2; ++i) {
        const std::uint64_t before = ErrorsStored;
        DrawFramedImage(&source.surface, target.surface, nullptr, nullptr, nullptr, call.position,
                        0, &params, &call.dest);
        EXPECT_GT(ErrorsStored, before);
    }
    EXPECT_EQ(ThreadFramedImageMemo().EntryCount(), 0u);
    target.Colour().format = PixelFormats::Argb8888;
}

// Ever new calls fill the memo; it starts afresh within its bounds, and
// what it draws stays right.
TEST_F(MemoTest, MemoryStaysBounded)
{
    TestSource source(12, 10, true, true);
    FillSource(source);
    TestTarget target(TargetWidth, TargetHeight);
    Call call;
    call.params.fillModeX = call.params.fillModeY = 1;
    call.dest = AbsoluteRect(0, 0, 2000, 2000);
    const FramedImageMemo& memo = ThreadFramedImageMemo();
    for (int i = 0; i < 12000; ++i) {
        call.position = C_Vector2D(float(-(i % 97)), float(-(i / 97)));
        DrawParams params = call.params;
        DrawFramedImage(&source.surface, target.surface, nullptr, nullptr, nullptr, call.position,
                        0, &params, &call.dest);
        ASSERT_LE(memo.EntryCount(), FramedImageMemo::Slots / 2);
        ASSERT_LE(memo.BufferUsed(), FramedImageMemo::BufferBytes);
    }
    call.position = C_Vector2D(-5, -7);
    Draw(source, target, call);
    const Outcome replayed = Draw(source, target, call);
    EXPECT_EQ(replayed.pixels, DrawAfresh(source, target, call).pixels);
}

// Floats are keyed by their bits: -0 is not +0, and NaN is itself.
TEST(DrawKey, FloatsByTheirBits)
{
    const auto keyOf = [](float value, DrawKey& key) {
        key.Clear();
        key.Put(value);
    };
    DrawKey a, b;
    keyOf(0.0f, a);
    keyOf(-0.0f, b);
    EXPECT_FALSE(a.Matches(b.Words(), b.Size()));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    keyOf(nan, a);
    keyOf(nan, b);
    EXPECT_TRUE(a.Matches(b.Words(), b.Size()));
    EXPECT_EQ(a.Hash(), b.Hash());
}

// A fresh record's four colours are the ones the key leaves out: its key
// is the fields alone and one word saying that all four were left out.
TEST(DrawKey, AFreshRecordsColoursTakeNoWords)
{
    const DrawParams fresh;
    DrawKey key;
    key.Put(&fresh);
    constexpr int FieldWords = 18; // presence, then the record's fields up to reservedC
    ASSERT_EQ(key.Size(), FieldWords + 2);
    EXPECT_EQ(key.Words()[FieldWords], 0xFu);
}

// Records and rectangles that differ in any field give different keys,
// also where a fresh record's colours and an all-zero hotspot take no
// words of their own; the same inputs give the same key.
TEST(DrawKey, EveryFieldTellsTheKeysApart)
{
    std::vector<std::function<void(DrawParams&, C_Rect&)>> changes = {
        [](DrawParams&, C_Rect&) {},
        [](DrawParams& p, C_Rect&) { p.keyColour.red = 0.5f; },
        [](DrawParams& p, C_Rect&) { p.tintColour.alpha = -0.0f; },
        [](DrawParams& p, C_Rect&) { p.brightness.blue = 0.25f; },
        [](DrawParams& p, C_Rect&) { p.contrast.green = 2; },
        [](DrawParams& p, C_Rect&) {
            p.keyColour.red = 0.5f;
            p.contrast.green = 2;
        },
        [](DrawParams& p, C_Rect&) { p.keyEnabled = 1; },
        [](DrawParams& p, C_Rect&) { p.opacity = 0.5f; },
        [](DrawParams&, C_Rect& r) { r.hotspot.x = -0.0f; },
        [](DrawParams&, C_Rect& r) { r.hotspot.anchor = 0x11; },
        [](DrawParams&, C_Rect& r) { r.anchor2 = 0x33; },
        [](DrawParams&, C_Rect& r) { r.x2 = 9; },
    };
    std::vector<std::vector<std::uint32_t>> keys;
    for (const auto& change : changes) {
        for (int twice = 0; twice < 2; ++twice) {
            DrawParams params;
            C_Rect rect = AbsoluteRect(1, 2, 8, 6);
            rect.anchor1 = rect.anchor2 = 0;
            change(params, rect);
            DrawKey key;
            key.Put(&params);
            key.Put(&rect);
            std::vector<std::uint32_t> words(key.Words(), key.Words() + key.Size());
            if (twice == 0)
                keys.push_back(words);
            else
                EXPECT_EQ(words, keys.back());
        }
    }
    for (std::size_t i = 0; i < keys.size(); ++i)
        for (std::size_t j = i + 1; j < keys.size(); ++j)
            EXPECT_NE(keys[i], keys[j]) << i << " and " << j;
}

} // namespace
