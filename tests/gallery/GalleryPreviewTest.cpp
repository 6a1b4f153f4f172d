// The gallery's preview of one template or decal, headless: the states each
// shipped template shows, the enlarged row as a copy of the row at 100 %,
// and the reload of an edited file, with the last good picture kept and
// the error shown when an edit does not load.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/Collection.h"
#include "core/Stream.h"
#include "gallery/GalleryHeadless.h"
#include "gallery/GalleryPreview.h"
#include "gallery/GalleryState.h"
#include "gui/Decal.h"
#include "gui/Desktop.h"
#include "gui/Widget.h"
#include "image/Image.h"
#include "platform/Window.h"
#include "platform/memory/MemoryBackend.h"
#include "render/Channel.h"
#include "render/Surface.h"
#include "tools/inspect/JsonWriter.h"

namespace {

namespace fs = std::filesystem;

struct Frame {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<std::uint32_t> pixels;
    std::uint32_t At(int x, int y) const { return pixels[std::size_t(y) * width + x]; }
};

// The pixels of a cell at 100 %, row by row.
std::vector<std::uint32_t> CellPixels(const Frame& frame, const PreviewCell& cell)
{
    std::vector<std::uint32_t> pixels;
    for (int y = cell.y; y < cell.y + cell.height; ++y)
        for (int x = cell.x; x < cell.x + cell.width; ++x)
            pixels.push_back(frame.At(x, y));
    return pixels;
}

const PreviewCell& CellOf(const GalleryPreview& preview, PreviewState state)
{
    for (const PreviewCell& cell : preview.Cells())
        if (cell.state == state)
            return cell;
    ADD_FAILURE() << "no cell of state " << PreviewStateName(state);
    return preview.Cells().front();
}

void WriteText(const fs::path& path, const std::string& text)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
}

std::string TemplateJson(const char* file, const std::string& caption)
{
    std::vector<std::uint8_t> bytes;
    std::FILE* in = std::fopen(file, "rb");
    std::uint8_t buffer[65536];
    std::size_t read = 0;
    while (in != nullptr && (read = std::fread(buffer, 1, sizeof buffer, in)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + read);
    if (in != nullptr)
        std::fclose(in);
    TextForm form = WriteTextForm(bytes);
    if (!caption.empty())
        form.document["object"]["caption"]["text"] = caption;
    return form.document.dump(1);
}

class GalleryPreviewTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(chdir(VELMORA_DATA_DIR), 0); }

    // Runs the preview of the file headless, calling `step` after every
    // pass while the gallery is up.
    static void RunPreview(const std::string& path, int passes,
                           const std::function<void(int, GalleryPreview&, const Frame&)>& step)
    {
        GalleryPreview preview(path);
        Gallery.preview = &preview;
        InputScript script;
        const bool ran =
            RunHeadlessGallery(script, passes, [&](int pass, MemoryBackend& backend, C_Window* w) {
                Frame frame;
                const std::uint32_t* pixels =
                    backend.ClientPixels(w->platform.window, &frame.width, &frame.height);
                frame.pixels.assign(pixels, pixels + std::size_t(frame.width) * frame.height);
                step(pass, preview, frame);
            });
        Gallery.preview = nullptr;
        EXPECT_TRUE(ran);
    }

    static fs::path Scratch(const char* name)
    {
        const fs::path folder = fs::path(::testing::TempDir()) / name;
        fs::remove_all(folder);
        fs::create_directories(folder);
        return folder;
    }
};

} // namespace

// Each template shows the states it has looks for, each cell differing
// from the normal one, and the enlarged row is the row at 100 % with every
// pixel repeated.
TEST_F(GalleryPreviewTest, ShowsEveryStateOfATemplateAtFullSizeAndEnlarged)
{
    using S = PreviewState;
    const struct {
        const char* file;
        std::vector<PreviewState> states;
    } cases[] = {
        {"widgets/button.wgt", {S::Normal, S::Hover, S::Pressed, S::Inactive}},
        {"widgets/option.wgt", {S::Normal, S::Hover, S::Pressed, S::Inactive, S::Selected}},
        {"widgets/checkbox.wgt", {S::Normal, S::Hover, S::Pressed, S::Inactive, S::Selected}},
        {"widgets/textbox.wgt", {S::Normal, S::Inactive, S::Focused}},
        {"widgets/form.wgt", {S::Normal, S::Inactive}},
    };
    for (const auto& expected : cases) {
        SCOPED_TRACE(expected.file);
        RunPreview(expected.file, 2, [&](int pass, GalleryPreview& preview, const Frame& frame) {
            if (pass != 1)
                return;
            EXPECT_EQ(preview.States(), expected.states);
            EXPECT_EQ(preview.Problem(), "");
            ASSERT_EQ(preview.Cells().size(), expected.states.size());
            std::vector<std::uint32_t> normal;
            for (const PreviewCell& cell : preview.Cells())
                if (cell.state == S::Normal)
                    normal = CellPixels(frame, cell);
            const int factor = preview.Enlargement();
            EXPECT_GE(factor, 2);
            for (const PreviewCell& cell : preview.Cells()) {
                SCOPED_TRACE(PreviewStateName(cell.state));
                if (cell.state != S::Normal) {
                    EXPECT_NE(CellPixels(frame, cell), normal);
                }
                int copied = 0;
                int wrong = 0;
                for (int y = 0; y < cell.height * factor; ++y)
                    for (int x = 0; x < cell.width * factor; ++x) {
                        const int toX = cell.toX + x;
                        const int toY = cell.toY + y;
                        if (toX >= frame.width || toY >= frame.height)
                            continue;
                        ++copied;
                        wrong += frame.At(toX, toY) !=
                            frame.At(cell.x + x / factor, cell.y + y / factor);
                    }
                EXPECT_GT(copied, 0);
                EXPECT_EQ(wrong, 0);
            }
        });
    }
}

// An edit is loaded at the next pass; one that does not load keeps the
// last good picture and puts the error, in red, on the status line; the
// next good edit is shown again.
TEST_F(GalleryPreviewTest, ReloadsAnEditedFileAndKeepsTheLastGoodPictureOnAnError)
{
    const fs::path json = Scratch("gallery_preview_reload") / "button.json";
    WriteText(json, TemplateJson("widgets/button.wgt", ""));
    std::vector<std::uint32_t> first;
    std::vector<std::uint32_t> edited;
    auto normalCell = [](GalleryPreview& preview) -> const PreviewCell& {
        return CellOf(preview, PreviewState::Normal);
    };
    auto redPixels = [](const Frame& frame) {
        int red = 0;
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < frame.width; ++x) {
                const std::uint32_t pixel = frame.At(x, y);
                red += ((pixel >> 16) & 0xFF) > 150 && ((pixel >> 8) & 0xFF) < 90;
            }
        return red;
    };
    RunPreview(json.string(), 8, [&](int pass, GalleryPreview& preview, const Frame& frame) {
        SCOPED_TRACE(pass);
        switch (pass) {
        case 0:
            EXPECT_EQ(preview.GoodLoads(), 1);
            first = CellPixels(frame, normalCell(preview));
            EXPECT_EQ(redPixels(frame), 0);
            WriteText(json, TemplateJson("widgets/button.wgt", "Edited caption"));
            break;
        case 1:
            EXPECT_EQ(preview.GoodLoads(), 2);
            edited = CellPixels(frame, normalCell(preview));
            EXPECT_NE(edited, first);
            WriteText(json, "{\"object\": {\"class\": \"C_Widget\", \"marker\": \"x\"}}");
            break;
        case 2:
            EXPECT_EQ(preview.GoodLoads(), 2);
            EXPECT_EQ(preview.Problem(),
                      json.string() +
                          ": /object/marker: expected a whole number from 0 to 65535, found the "
                          "string \"x\"");
            EXPECT_EQ(CellPixels(frame, normalCell(preview)), edited);
            EXPECT_GT(redPixels(frame), 20);
            // A file gone is an error too.
            fs::remove(json);
            break;
        case 3:
            EXPECT_EQ(preview.GoodLoads(), 2);
            EXPECT_EQ(preview.Problem(), "cannot open " + json.string());
            EXPECT_EQ(CellPixels(frame, normalCell(preview)), edited);
            WriteText(json, TemplateJson("widgets/button.wgt", ""));
            break;
        case 4:
            EXPECT_EQ(preview.GoodLoads(), 3);
            EXPECT_EQ(preview.Problem(), "");
            EXPECT_EQ(CellPixels(frame, normalCell(preview)), first);
            EXPECT_EQ(redPixels(frame), 0);
            break;
        default:
            // Nothing changed: nothing is loaded again.
            EXPECT_EQ(preview.GoodLoads(), 3);
        }
    });
}

// A decal file is shown as the look of a plain widget; a file of another
// class is an error on an empty page.
TEST_F(GalleryPreviewTest, ShowsADecalAndRefusesOtherObjects)
{
    const fs::path folder = Scratch("gallery_preview_decal");
    C_Widget option;
    ASSERT_TRUE(LoadObjectFromFile(&option, "widgets/option.wgt"));
    ASSERT_NE(option.decals[0], nullptr);
    const fs::path decal = folder / "option.dcl";
    ASSERT_TRUE(SaveObjectToFile(option.decals[0], decal.c_str()));
    RunPreview(decal.string(), 1, [&](int, GalleryPreview& preview, const Frame&) {
        EXPECT_EQ(preview.Problem(), "");
        EXPECT_EQ(preview.States(),
                  (std::vector<PreviewState>{PreviewState::Normal, PreviewState::Selected}));
    });
    const fs::path text = folder / "text.obj";
    C_String string("not a look");
    ASSERT_TRUE(SaveObjectToFile(&string, text.c_str()));
    RunPreview(text.string(), 1, [&](int, GalleryPreview& preview, const Frame&) {
        EXPECT_EQ(preview.Problem(),
                  text.string() +
                      ": it holds an object of class id 13, not a widget "
                      "template or a decal");
        EXPECT_TRUE(preview.Cells().empty());
    });
    // A file that does not load: the inspector's line says why.
    const fs::path desktop = folder / "desktop.obj";
    WriteText(desktop, std::string("\x7e\x00", 2));
    RunPreview(desktop.string(), 1, [&](int, GalleryPreview& preview, const Frame&) {
        EXPECT_EQ(preview.Problem(),
                  desktop.string() +
                      ": it does not load: error at offset 0: expected a class id the registry "
                      "creates, found class id 126 (C_Desktop, not created by the registry)");
    });
}

// The GUI graphics of the working directory are watched too: a new
// guigfx.pak is drawn by the looks at the next pass, one that does not load
// leaves the graphics as they were and says so.
TEST_F(GalleryPreviewTest, TakesNewGuiGraphicsOfTheWorkingDirectory)
{
    const fs::path folder = Scratch("gallery_preview_graphics");
    fs::create_directories(folder / "widgets");
    for (const char* file : {"fonts.pak", "guigfx.pak", "widgets/button.wgt"})
        fs::copy_file(file, folder / file);
    ASSERT_EQ(chdir(folder.c_str()), 0);
    // The same graphics with the first image, the normal face of the
    // button, painted red.
    C_Collection graphics;
    ASSERT_TRUE(LoadObjectFromFile(&graphics, "guigfx.pak"));
    auto* face = dynamic_cast<C_Surface*>(graphics.At(0));
    ASSERT_NE(face, nullptr);
    C_Image* colour = face->FindImage(ChannelIds::Colour);
    ASSERT_NE(colour, nullptr);
    for (std::int32_t y = 0; y < colour->height; ++y)
        for (std::int32_t x = 0; x < colour->width; ++x)
            reinterpret_cast<std::uint32_t*>(colour->pixels + y * colour->pitch)[x] = 0xFFFF0000u;
    ASSERT_TRUE(SaveObjectToFile(&graphics, "red.pak"));
    graphics.DestroyAll();

    std::vector<std::uint32_t> before;
    std::vector<std::uint32_t> red;
    RunPreview("widgets/button.wgt", 3, [&](int pass, GalleryPreview& preview, const Frame& frame) {
        SCOPED_TRACE(pass);
        if (pass > 2)
            return;
        const std::vector<std::uint32_t> cell =
            CellPixels(frame, CellOf(preview, PreviewState::Normal));
        if (pass == 0) {
            before = cell;
            fs::rename("red.pak", "guigfx.pak");
        } else if (pass == 1) {
            red = cell;
            EXPECT_NE(red, before);
            EXPECT_NE(std::count(red.begin(), red.end(), 0x00FF0000u), 0);
            WriteText("guigfx.pak", "not an object file");
        } else if (pass == 2) {
            EXPECT_EQ(cell, red);
            EXPECT_EQ(preview.Problem(), "");
        }
    });
    ASSERT_EQ(chdir(VELMORA_DATA_DIR), 0);
}
