// Fuzz target for preparing and drawing loaded surfaces: the first 48
// bytes set up the draw (the parameter record, a source rectangle, a
// destination rectangle and the position), the rest is loaded as the
// object of the class at its head: a surface, a collection (its surfaces
// and its fonts' pages are drawn) or a font (its pages are drawn). Every
// surface, and a clone of it, is bound to a graphics API on the in-memory
// backend, prepared (device copies in the renderer's formats) and drawn
// with DrawImage and DrawDecal (SurfaceDrawing.h) into a small frame with
// an alpha channel, which is presented.
#include <memory>

#include "core/ClassRegistry.h"
#include "core/Rect.h"
#include "fuzz/FuzzObjects.h"
#include "fuzz/FuzzSeeds.h"
#include "fuzz/FuzzTarget.h"
#include "fuzz/render/SurfaceDrawing.h"
#include "image/Image.h"
#include "platform/Window.h"
#include "platform/memory/MemoryBackend.h"
#include "render/Channel.h"
#include "render/GraphicApi.h"
#include "render/Surface.h"

const char* const TargetName = "surface drawing";

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint32_t FrameWidth = 48;
constexpr std::uint32_t FrameHeight = 32;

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
    DrawEverySurface(api, *object, setup);
    api.EndFrame();
    api.Present();
    if (auto* collection = dynamic_cast<C_Collection*>(object.get()))
        DestroyCollectionEntries(*collection);
    return 0;
}
