// Test helpers for the GUI layer: payload bytes built piece by piece,
// loading with the stream position reported, a root graphics API in a
// frame on the in-memory backend, and a small widget tree builder.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "core/Collection.h"
#include "core/Stream.h"
#include "gui/Widget.h"
#include "platform/Window.h"
#include "platform/memory/MemoryBackend.h"
#include "render/GraphicApi.h"
#include "render/RenderTestSupport.h"
#include "support/StreamBytes.h"

using Bytes = std::vector<std::uint8_t>;

// Bytes built in payload order: raw values and complete nested objects.
struct PayloadBuilder {
    ByteWriter writer;
    template <typename T> PayloadBuilder& Put(T value)
    {
        writer.Put(value);
        return *this;
    }
    PayloadBuilder& Object(C_Object& object)
    {
        Bytes saved = SavedBytes(object);
        writer.bytes.insert(writer.bytes.end(), saved.begin(), saved.end());
        return *this;
    }
    PayloadBuilder& Raw(const Bytes& bytes)
    {
        writer.bytes.insert(writer.bytes.end(), bytes.begin(), bytes.end());
        return *this;
    }
    const Bytes& bytes() const { return writer.bytes; }
};

// Loads the object from the bytes; gives the result and the bytes consumed.
struct LoadResult {
    bool loaded;
    std::uint32_t consumed;
};

inline LoadResult LoadCounting(C_Object& object, const Bytes& bytes)
{
    C_Stream* stream = CreateMemoryReader(bytes.data(), std::uint32_t(bytes.size()));
    bool loaded = object.Load(stream, 0);
    std::uint32_t consumed = stream->position;
    ReleaseStream(stream);
    return {loaded, consumed};
}

// A root graphics API drawing a width x height frame of an open window of
// the in-memory backend, kept in its frame for the test; every frame pixel
// starts opaque black.
class FrameFixture : public ::testing::Test {
protected:
    static constexpr std::uint32_t Black = 0xFF000000u;

    void SetUp() override
    {
        InstallMemoryBackend(1280, 1024);
        window = std::make_unique<C_Window>();
        window->geometry = C_Rect(0, 0, 200, 200, 0, 0, C_Vector2D());
        window->Open();
        api = std::make_unique<C_GraphicApi>();
        api->SetMode(FrameWidth, FrameHeight, 32, 0, 0, 0);
        api->SetPlacement(0x22, 0x22, 0);
        api->Attach(&window->target);
        api->Start();
        api->BeginFrame();
    }
    void TearDown() override
    {
        api->EndFrame();
        api->Stop();
        api.reset();
        window.reset();
    }
    // The frame image is stored bottom-up.
    std::uint32_t Pixel(int x, int y) const
    {
        C_Image& image = *api->GetSurface()->FindImage(1);
        return PixelAt(image, x, image.height - 1 - y);
    }
    // Every frame pixel that is not black.
    PixelSet Drawn() const
    {
        PixelSet set;
        for (int y = 0; y < FrameHeight; ++y)
            for (int x = 0; x < FrameWidth; ++x)
                if (Pixel(x, y) != Black)
                    set.insert({x, y});
        return set;
    }
    PixelSet PixelsOf(std::uint32_t value) const
    {
        PixelSet set;
        for (int y = 0; y < FrameHeight; ++y)
            for (int x = 0; x < FrameWidth; ++x)
                if (Pixel(x, y) == value)
                    set.insert({x, y});
        return set;
    }

    static constexpr int FrameWidth = 40;
    static constexpr int FrameHeight = 30;
    std::unique_ptr<C_Window> window;
    std::unique_ptr<C_GraphicApi> api;
};

// The outline of the box x0 .. x1 - 1, y0 .. y1 - 1.
inline PixelSet OutlinePixels(int x0, int y0, int x1, int y1)
{
    PixelSet set;
    for (int x = x0; x < x1; ++x) {
        set.insert({x, y0});
        set.insert({x, y1 - 1});
    }
    for (int y = y0; y < y1; ++y) {
        set.insert({x0, y});
        set.insert({x1 - 1, y});
    }
    return set;
}

// A new widget of class W with the given type and part.
template <typename W = C_Widget>
W* NewWidget(std::uint16_t type = 0, std::uint16_t part = 0, const char* name = "")
{
    auto* widget = new W();
    widget->type = type;
    widget->part = part;
    widget->name.Assign(name);
    return widget;
}

// Appends the child to the parent's own list, whatever the parent's kind.
inline C_Widget* Append(C_Widget* parent, C_Widget* child)
{
    if (parent->children == nullptr)
        parent->children = new C_Collection();
    parent->children->Insert(parent->children->count, child);
    return child;
}
