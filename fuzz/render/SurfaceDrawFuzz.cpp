// Fuzz target for preparing and drawing loaded surfaces: the first 48
// bytes set up the draw (the parameter record, a source rectangle, a
// destination rectangle and the position), the rest is loaded as the
// object of the class at its head: a surface, a collection (its surfaces
// are drawn) or a font (its pages are drawn). Every surface, and a clone
// of it, is bound to a graphics API on the in-memory backend, prepared
// (device copies in the renderer's formats) and drawn with DrawImage and
// DrawDecal into a small frame with an alpha channel, which is presented.
#include <cstring>
#include <memory>

#include "core/ClassRegistry.h"
#include "core/Rect.h"
#include "fuzz/FuzzObjects.h"
#include "fuzz/FuzzSeeds.h"
#include "fuzz/FuzzTarget.h"
#include "image/Image.h"
#include "platform/Window.h"
#include "platform/memory/MemoryBackend.h"
#include "render/Channel.h"
#include "render/DrawParams.h"
#include "render/GraphicApi.h"
#include "render/Surface.h"
#include "text/Font.h"

const char* const TargetName = "surface drawing";

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t SettingsBytes = 48;
constexpr std::uint32_t FrameWidth = 48;
constexpr std::uint32_t FrameHeight = 32;

// Reads the settings field by field from the front of the input.
class SettingsReader {
public:
    explicit SettingsReader(const std::uint8_t* data)
        : data_(data)
    {
    }
    float Float()
    {
        float value = 0;
        std::memcpy(&value, data_ + at_, sizeof value);
        at_ += sizeof value;
        return value;
    }
    std::uint8_t Byte() { return data_[at_++]; }
    // A small coordinate: -64 to 63.5 in half pixels.
    float Coordinate() { return float(std::int8_t(Byte())) * 0.5f; }

private:
    const std::uint8_t* data_;
    std::size_t at_ = 0;
};

struct DrawSetup {
    DrawParams params;
    bool hasSourceRect = false;
    C_Rect sourceRect;
    C_Rect destRect;
    C_Vector2D position;
};

C_Rect RectFrom(SettingsReader& in)
{
    const float x1 = in.Coordinate(), y1 = in.Coordinate(), x2 = in.Coordinate(),
                y2 = in.Coordinate();
    const std::uint8_t anchors = in.Byte();
    return C_Rect(x1, y1, x2, y2, anchors, std::uint8_t(anchors >> 4 | anchors << 4), C_Vector2D());
}

DrawSetup SetupFrom(const std::uint8_t* data)
{
    SettingsReader in(data);
    DrawSetup setup;
    DrawParams& p = setup.params;
    p.scale = C_Vector2D(in.Float(), in.Float());
    p.angle = in.Float();
    p.opacity = in.Float();
    p.hotspot = C_Vector2D(in.Coordinate(), in.Coordinate(), in.Byte());
    p.tileOffset = C_Vector2D(in.Coordinate(), in.Coordinate());
    const std::uint8_t flags = in.Byte();
    p.mirrorX = flags & 1;
    p.mirrorY = (flags >> 1) & 1;
    p.wrapX = (flags >> 2) & 1;
    p.wrapY = (flags >> 3) & 1;
    p.fillModeX = (flags >> 4) & 1;
    p.fillModeY = (flags >> 5) & 1;
    p.filter = (flags >> 6) & 1;
    const std::uint8_t effects = in.Byte();
    p.keyEnabled = effects & 1;
    p.tintEnabled = (effects >> 1) & 1;
    p.brightnessEnabled = (effects >> 2) & 1;
    p.contrastEnabled = (effects >> 3) & 1;
    p.brightness = C_Color(in.Coordinate() / 64, in.Coordinate() / 64, in.Coordinate() / 64, 1);
    p.contrast = C_Color(in.Coordinate() / 32, in.Coordinate() / 32, in.Coordinate() / 32, 1);
    setup.hasSourceRect = (effects >> 4) & 1;
    setup.sourceRect = RectFrom(in);
    setup.destRect = RectFrom(in);
    setup.position = C_Vector2D(in.Coordinate(), in.Coordinate(), in.Byte());
    return setup;
}

// A graphics API started on a window of the in-memory backend, made once
// for the whole run.
C_GraphicApi& Api()
{
    static C_GraphicApi* api = [] {
        InstallMemoryBackend(640, 480);
        auto* window = new C_Window();
        window->geometry = C_Rect(0, 0, 200, 150, 0, 0, C_Vector2D());
        window->Open();
        auto* created = new C_GraphicApi();
        created->SetMode(FrameWidth, FrameHeight, 32, 1, 0, 0);
        created->SetPlacement(0x22, 0x22, 0);
        created->Attach(&window->target);
        created->Start();
        return created;
    }();
    return *api;
}

void Draw(C_Surface& surface, DrawSetup& setup)
{
    C_GraphicApi& api = Api();
    std::unique_ptr<ResourceBinding> binding(api.CreateBinding());
    surface.Bind(binding.get());
    surface.Prepare();
    const C_Rect* sourceRect = setup.hasSourceRect ? &setup.sourceRect : nullptr;
    DrawParams params = setup.params; // the drawing may change the record
    api.DrawImage(&surface, sourceRect, setup.position, 0, &params);
    params = setup.params;
    api.DrawDecal(&surface, sourceRect, &setup.destRect, setup.position, 0, &params);
    surface.Prepare(); // refreshing copies that exist
}

void DrawWithClone(C_Surface& surface, DrawSetup& setup)
{
    Draw(surface, setup);
    std::unique_ptr<C_Object> clone(surface.Clone());
    Draw(static_cast<C_Surface&>(*clone), setup);
}

// The surfaces of a loaded object: itself, a collection's entries, a
// font's pages.
void DrawEverySurface(C_Object& object, DrawSetup& setup)
{
    if (auto* surface = dynamic_cast<C_Surface*>(&object)) {
        DrawWithClone(*surface, setup);
        return;
    }
    C_Collection* list = dynamic_cast<C_Collection*>(&object);
    if (auto* font = dynamic_cast<C_Font*>(&object))
        list = font->pages;
    for (std::uint32_t i = 0; list != nullptr && i < list->count; ++i)
        if (auto* surface = dynamic_cast<C_Surface*>(list->At(i)))
            DrawWithClone(*surface, setup);
}

Bytes Settings(float scale, float angle, float opacity, std::uint8_t flags, std::uint8_t effects)
{
    Bytes bytes(SettingsBytes, 0);
    std::memcpy(bytes.data(), &scale, 4);
    std::memcpy(bytes.data() + 4, &scale, 4);
    std::memcpy(bytes.data() + 8, &angle, 4);
    std::memcpy(bytes.data() + 12, &opacity, 4);
    bytes[21] = flags;
    bytes[22] = effects;
    // Coordinates are in half pixels: the source rectangle (4, 4, 12, 8),
    // the destination (4, 4, 20, 15), the position (3, 2).
    for (std::size_t at : {29, 30, 34, 35})
        bytes[at] = 8;
    bytes[31] = 24;
    bytes[32] = 16;
    bytes[36] = 40;
    bytes[37] = 30;
    bytes[39] = 6;
    bytes[40] = 4;
    return bytes;
}

// A surface of one colour channel in the format, with an alpha channel.
Bytes SurfaceOfFormat(PixelFormat format, bool withAlpha)
{
    C_Surface surface;
    auto* colour = new C_Image();
    CreateImage(colour, 5, 4, format, PixelFormats::None);
    for (std::uint32_t i = 0; i < colour->pixelBytes; ++i)
        colour->pixels[i] = std::uint8_t(i * 53 + 7);
    surface.SetChannelImage(colour, ChannelIds::Colour);
    if (withAlpha) {
        auto* alpha = new C_Image();
        CreateImage(alpha, 5, 4, PixelFormats::Grey8, PixelFormats::None);
        for (std::uint32_t i = 0; i < alpha->pixelBytes; ++i)
            alpha->pixels[i] = std::uint8_t(i * 13);
        surface.SetChannelImage(alpha, ChannelIds::Alpha);
    }
    return SavedBytesOf(surface);
}

} // namespace

// Surfaces in the common formats, the two-channel seed surface, a font
// with it as its page and a collection, each under a plain, a scaled and
// turned, and a mirrored, wrapped, filtered and tinted setup.
std::vector<Bytes> TargetSeeds()
{
    std::vector<Bytes> objects;
    for (PixelFormat format : {PixelFormats::Argb8888, PixelFormats::Rgba8888, PixelFormats::Grey8,
                               PixelFormat(14), PixelFormat(21), PixelFormat(7)})
        objects.push_back(SurfaceOfFormat(format, format == PixelFormats::Argb8888));
    objects.push_back(SurfaceSeed());
    objects.push_back(FontSeed());
    {
        C_Collection graphics;
        C_Stream* reader = CreateMemoryReader(objects[0].data(), std::uint32_t(objects[0].size()));
        auto* first = new C_Surface();
        first->Load(reader, 0);
        ReleaseStream(reader);
        graphics.Insert(0, first);
        objects.push_back(SavedBytesOf(graphics));
        DestroyCollectionEntries(graphics);
    }
    const Bytes setups[] = {Settings(1, 0, 1, 0, 0), Settings(1.5f, 30, 0.5f, 0, 0x10),
                            Settings(0.75f, -90, 1, 0x7F, 0x0F)};
    std::vector<Bytes> seeds;
    for (const Bytes& object : objects)
        for (const Bytes& setup : setups) {
            Bytes seed = setup;
            seed.insert(seed.end(), object.begin(), object.end());
            seeds.push_back(seed);
        }
    return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    ClassId id = 0;
    if (size < SettingsBytes || !HeadClassId(data + SettingsBytes, size - SettingsBytes, id))
        return 0;
    std::unique_ptr<C_Object> object(CreateObject(id));
    if (object == nullptr)
        return 0;
    DrawSetup setup = SetupFrom(data);
    C_Stream* reader =
        CreateMemoryReader(data + SettingsBytes, std::uint32_t(size - SettingsBytes));
    object->Load(reader, 0);
    ReleaseStream(reader);

    C_GraphicApi& api = Api();
    api.BeginFrame();
    DrawEverySurface(*object, setup);
    api.EndFrame();
    api.Present();
    if (auto* collection = dynamic_cast<C_Collection*>(object.get()))
        DestroyCollectionEntries(*collection);
    return 0;
}
