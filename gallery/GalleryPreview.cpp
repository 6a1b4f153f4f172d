/*
 * Polls a template file, the pictures its JSON names and guigfx.pak for changes, and turns the
 * last good template into a page of cells, one per state. Data runs from Poll to Load, which
 * reads, packs if needed and loads the object, then to Rebuild, which clones it into cells_.
 * BeforePaint and AfterPaint work from cells_: the first forces the states before the desktop
 * draws, the second magnifies the drawn pixels afterwards. A failed load changes only the problem
 * text and the counters, so the page can still show the previous model.
 */
#include "gallery/GalleryPreview.h"

#include <algorithm>
#include <cstdio>
#include <span>
#include <system_error>

#include "core/Collection.h"
#include "core/Rect.h"
#include "core/Stream.h"
#include "gallery/GalleryApp.h"
#include "gui/ColorSource.h"
#include "gui/Decal.h"
#include "gui/Desktop.h"
#include "gui/LayerText.h"
#include "gui/Widget.h"
#include "gui/WidgetCodes.h"
#include "image/Image.h"
#include "render/Channel.h"
#include "render/GraphicApi.h"
#include "render/Surface.h"
#include "tools/inspect/Inspector.h"
#include "tools/inspect/JsonValues.h"
#include "tools/inspect/TreePrinter.h"
#include "tools/pack/PackPictures.h"
#include "tools/pack/Packer.h"

namespace fs = std::filesystem;
using namespace Anchors;

namespace {

// The layout in Rebuild is computed for this size; AfterPaint clips against the image it really
// gets.
constexpr int WindowWidth = 1024;
constexpr int WindowHeight = 768;
constexpr int Margin = 16;
constexpr int StatusHeight = 40;
constexpr int LabelHeight = 18;
constexpr int CellGap = 24;
// Room around a cell for decal margins that reach beyond its rectangle.
constexpr int Border = 6;
// Used for a bare decal, which has no size of its own, and for templates whose rectangle SizeOf
// does not accept.
constexpr float DefaultWidth = 120;
constexpr float DefaultHeight = 40;
// 1 GiB also keeps the length of a file read from disk within the 32-bit size that LoadObject
// passes to the memory reader.
constexpr long LargestFileBytes = 1L << 30;

const C_Color Ink(0.1f, 0.12f, 0.2f, 1.0f);
const C_Color ErrorInk(0.75f, 0.05f, 0.05f, 1.0f);

// Left | Top with SizeX | SizeY makes the last two numbers a size, the form SizeOf looks for.
C_Rect Box(float x, float y, float width, float height)
{
    return C_Rect(x, y, width, height, Left | Top, SizeX | SizeY, C_Vector2D());
}

// A plain widget whose only look is its caption.
C_Widget* MakeLabel(const std::string& caption, const C_Rect& rect, const C_Color& ink, bool wrap)
{
    auto* text = new C_Layer_Text();
    text->useCaption = 1;
    // Zero offsets from the left top and the right bottom corners make the text area fill the
    // label, whatever its rectangle.
    text->rect = C_Rect(0, 0, 0, 0, Left | Top, Right | Bottom, C_Vector2D());
    text->origin = C_Vector2D(0, 0, Left | Top);
    text->blockAnchor = Left | Top;
    text->textColor = ink;
    text->textSource = ColorOwn;
    if (wrap)
        text->format.align = 1;
    auto* layers = new C_Collection();
    layers->Insert(0, text);
    auto* look = new C_Decal();
    look->layers = layers;
    auto* label = new C_Widget();
    label->SetCaption(caption.c_str());
    label->rect = rect;
    label->flag1 = 1;
    label->visible = 1;
    // Labels are kept out of the focus, which BeforePaint gives to the focused cell.
    label->focusable = 0;
    label->decals[WidgetStates::Normal] = look;
    return label;
}

bool HasSelectedLayers(const C_Widget& widget)
{
    for (C_Decal* decal : widget.decals)
        if (decal != nullptr && decal->selectedLayers != nullptr)
            return true;
    return false;
}

// Looks through both layer lists of every decal, since a caret may sit in the normal or the
// selected look; missing decals and lists are skipped.
bool ShowsCaret(const C_Widget& widget)
{
    for (C_Decal* decal : widget.decals)
        if (decal != nullptr)
            for (C_Collection* list : {decal->layers, decal->selectedLayers})
                for (std::uint32_t i = 0; list != nullptr && i < list->count; ++i)
                    if (auto* text = dynamic_cast<C_Layer_Text*>(list->At(i)))
                        if (text->showCaret == 1)
                            return true;
    return false;
}

// The first widget of the tree (pre-order) that passes the test.
C_Widget* FindInTree(C_Widget* widget, bool (*test)(const C_Widget&), int depth = 0)
{
    // The root is depth 0, so 65 levels are searched; the limit bounds the recursion on very deep
    // trees. A null child simply counts as not found.
    if (widget == nullptr || depth > 64)
        return nullptr;
    if (test(*widget))
        return widget;
    for (std::uint32_t i = 0; i < widget->ChildCount(); ++i)
        if (C_Widget* found = FindInTree(widget->ChildAt(i), test, depth + 1))
            return found;
    return nullptr;
}

bool HasInactiveDecal(const C_Widget& widget)
{
    return widget.decals[WidgetStates::Inactive] != nullptr;
}

// The size a template asks for: its own when its rectangle is a size,
// else a default.
void SizeOf(const C_Widget& model, float& width, float& height)
{
    width = DefaultWidth;
    height = DefaultHeight;
    const C_Rect& rect = model.rect;
    // Only a rectangle in size form, from 4 x 4 to 900 x 600, is taken. At 900 wide a cell is 912
    // pixels with its borders and still fits between the margins at 100 %. Anything else, such as
    // a rectangle stretched between two anchors, falls back to 120 x 40 for both dimensions.
    if (rect.anchor2 == (SizeX | SizeY) && rect.x2 >= 4 && rect.y2 >= 4 && rect.x2 <= 900 &&
        rect.y2 <= 600) {
        width = rect.x2;
        height = rect.y2;
    }
}

// Gathers the files to watch: an object whose single member is a string named "png" stands for a
// picture, relative to the JSON file's folder. The walk goes on into the members, and strings and
// numbers end it. A picture named twice is listed twice, which only costs a second look.
void CollectPictures(const Json& value, const fs::path& folder, std::vector<fs::path>& paths)
{
    if (value.is_object()) {
        if (value.size() == 1 && value.contains("png") && value["png"].is_string())
            paths.push_back(folder / value["png"].get<std::string>());
        for (auto& [key, member] : value.items())
            CollectPictures(member, folder, paths);
    } else if (value.is_array()) {
        for (const Json& member : value)
            CollectPictures(member, folder, paths);
    }
}

// On failure `text` may hold part of the file, so the caller must use it only when this returns
// true.
bool ReadWhole(const std::string& path, std::string& text, std::string& problem)
{
    std::FILE* file = nullptr;
    if (OpenFileForReading(path.c_str(), &file) != FileOpening::Opened) {
        problem = "cannot open " + path;
        return false;
    }
    char chunk[1 << 16];
    for (;;) {
        // A short read means the end or an error, and ferror tells them apart after the loop. The
        // size is checked after each chunk, so at most one 64 KiB chunk is held beyond the limit.
        const std::size_t read = std::fread(chunk, 1, sizeof chunk, file);
        text.append(chunk, read);
        if (text.size() > std::size_t(LargestFileBytes)) {
            problem = path + " is larger than 1 GiB";
            std::fclose(file);
            return false;
        }
        if (read < sizeof chunk)
            break;
    }
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed)
        problem = "cannot read " + path;
    return !failed;
}

// The object the bytes hold, as the framework loads a file.
C_Object* LoadObject(const std::string& bytes, std::string& problem)
{
    C_Stream* reader = CreateMemoryReader(bytes.data(), std::uint32_t(bytes.size()));
    if (reader == nullptr) {
        problem = "not enough memory to read it";
        return nullptr;
    }
    C_Object* object = CreateObjectFromStream(reader);
    // The budget is asked for before the reader is released, because the answer comes from the
    // reader. An object that loaded but spent the budget is refused as well.
    const bool loaded = object != nullptr && object->Load(reader, 0) && !LoadBudgetSpent(reader);
    ReleaseStream(reader);
    if (!loaded) {
        // The inspector's last line says where and why.
        std::string tree;
        {
            // The printer writes into `tree`; the inner block ends its life before the text is
            // read.
            TreePrinter printer(&tree);
            InspectBytes(std::span<const std::uint8_t>(
                             reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()),
                         printer);
        }
        // Without this the search for the last line break would find the final one and the message
        // would be empty.
        if (!tree.empty() && tree.back() == '\n')
            tree.pop_back();
        // With a single line rfind gives npos, and npos + 1 wraps to 0, so the whole text is
        // taken.
        problem = "it does not load: " + tree.substr(tree.rfind('\n') + 1);
        DestroyLoadedObject(object);
        return nullptr;
    }
    return object;
}

} // namespace

// The name serves both as the clone's widget name and as the caption above its cell.
const char* PreviewStateName(PreviewState state)
{
    switch (state) {
    case PreviewState::Normal: return "normal";
    case PreviewState::Hover: return "hover";
    case PreviewState::Pressed: return "pressed";
    case PreviewState::Inactive: return "inactive";
    case PreviewState::Selected: return "selected";
    case PreviewState::Focused: return "focused";
    }
    return "";
}

GalleryPreview::GalleryPreview(std::string path)
    : path_(std::move(path))
{
}

GalleryPreview::~GalleryPreview() = default;

bool GalleryPreview::Changed(const std::vector<Watched>& watchedFiles)
{
    // Nothing recorded yet counts as changed, which is what makes the first Poll load the file.
    if (watchedFiles.empty())
        return true;
    for (const Watched& watched : watchedFiles) {
        std::error_code error;
        const bool exists = fs::exists(watched.path, error);
        if (exists != watched.exists)
            return true;
        // A file missing both then and now is unchanged, so a missing template is not reported
        // again on every poll.
        if (!exists)
            continue;
        const auto time = fs::last_write_time(watched.path, error);
        const auto size = fs::file_size(watched.path, error);
        // Size is compared besides time, so an edit within one tick of the file clock still shows
        // when it alters the length. An error, for instance when the file vanishes after the
        // exists check, counts as a change and leads to another try.
        if (error || time != watched.time || size != watched.size)
            return true;
    }
    return false;
}

std::vector<GalleryPreview::Watched> GalleryPreview::Watch(const std::vector<fs::path>& paths)
{
    std::vector<Watched> watchedFiles;
    // Missing files are recorded too, so that their creation later counts as a change.
    for (const fs::path& path : paths) {
        Watched watched;
        watched.path = path;
        std::error_code error;
        watched.exists = fs::exists(path, error);
        if (watched.exists) {
            watched.time = fs::last_write_time(path, error);
            watched.size = fs::file_size(path, error);
        }
        watchedFiles.push_back(watched);
    }
    return watchedFiles;
}

// Reads the file and replaces the model only once everything has succeeded. Each early return
// leaves model_, states_ and goodLoads_ as they were and sets problem_ for the status line.
void GalleryPreview::Load()
{
    // Counted before anything can fail: Poll rebuilds the page when this number moves, and a
    // failed load must also reach the page to show its error.
    ++attempts_;
    std::vector<fs::path> watch{fs::path(path_)};
    std::string bytes;
    std::string problem;
    // What is watched is what was read, so that a change during the read
    // is seen at the next look.
    watched_ = Watch(watch);
    if (!ReadWhole(path_, bytes, problem)) {
        problem_ = problem;
        return;
    }
    const std::size_t first = bytes.find_first_not_of(" \t\r\n");
    // The first character that is not white space decides: an opening brace means JSON to be
    // packed, anything else is loaded as an object file.
    if (first != std::string::npos && bytes[first] == '{') {
        const fs::path folder = fs::path(path_).parent_path();
        try {
            CollectPictures(Json::parse(bytes), folder, watch);
        } catch (const Json::exception&) {
            // PackText says what is wrong with it.
        }
        // The pictures join the list before PackText reads them, so a missing or broken picture
        // also triggers a new load once it is mended. If parsing failed, the list holds just the
        // JSON file.
        watched_ = Watch(watch);
        const PackResult packed = PackText(bytes, ReadPicturesFrom(folder.string()));
        if (packed.exit != PackExit::Success) {
            problem_ = path_ + ": " + packed.problem;
            return;
        }
        // From here on packed JSON and an object file take the same path.
        bytes.assign(packed.bytes.begin(), packed.bytes.end());
    }
    C_Object* object = LoadObject(bytes, problem);
    if (object == nullptr) {
        problem_ = path_ + ": " + problem;
        return;
    }
    std::unique_ptr<C_Widget> model;
    if (auto* widget = dynamic_cast<C_Widget*>(object)) {
        model.reset(widget);
    } else if (auto* decal = dynamic_cast<C_Decal*>(object)) {
        // A bare decal becomes the normal look of a plain widget, so the rest of the class deals
        // with widgets only.
        model = std::make_unique<C_Widget>();
        model->decals[WidgetStates::Normal] = decal;
        model->rect = Box(0, 0, DefaultWidth, DefaultHeight);
    } else {
        problem_ = path_ + ": it holds an object of class id " +
            std::to_string(object->GetClassId()) + ", not a widget template or a decal";
        DestroyLoadedObject(object);
        return;
    }
    model_ = std::move(model);
    problem_.clear();
    ++goodLoads_;
    // Normal is shown for every model. Hover, pressed and selected are judged by the root's own
    // decals, inactive and focused by the whole tree, as a form's title or a text box's caret may
    // belong to a child. A button with only normal and hover decals gets two cells.
    states_ = {PreviewState::Normal};
    if (model_->decals[WidgetStates::Hover] != nullptr)
        states_.push_back(PreviewState::Hover);
    if (model_->decals[WidgetStates::Pressed] != nullptr)
        states_.push_back(PreviewState::Pressed);
    if (FindInTree(model_.get(), HasInactiveDecal) != nullptr)
        states_.push_back(PreviewState::Inactive);
    if (HasSelectedLayers(*model_))
        states_.push_back(PreviewState::Selected);
    if (FindInTree(model_.get(), ShowsCaret) != nullptr)
        states_.push_back(PreviewState::Focused);
}

// Graphics are checked before the template, and both can raise attempts_; if both changed, one
// Rebuild covers them.
void GalleryPreview::Poll(C_Desktop& desktop)
{
    // The graphics the desktop loaded at start-up are the first ones seen.
    if (graphics_.empty()) {
        graphics_ = Watch({fs::path("guigfx.pak")});
    } else if (Changed(graphics_)) {
        // The new stamp is taken before the reload, so a change during it is noticed at the next
        // poll. A reload that fails is not repeated until the file changes again.
        graphics_ = Watch({fs::path("guigfx.pak")});
        graphicsProblem_ = ReloadGuiGraphics()
            ? ""
            : "guigfx.pak does not load: the graphics loaded before it are shown";
        std::printf("[preview] %s\n",
                    graphicsProblem_.empty() ? "guigfx.pak loaded again"
                                             : graphicsProblem_.c_str());
        std::fflush(stdout);
        // The model stays as it is; raising the count just makes the page be built again with the
        // new graphics and status.
        ++attempts_;
    }
    if (Changed(watched_)) {
        Load();
        // Said on the console too, so that whoever watches it knows when
        // an edit has been taken.
        if (problem_.empty())
            std::printf("[preview] load %d of %s\n", goodLoads_, path_.c_str());
        else
            std::printf("[preview] error: %s\n", problem_.c_str());
        // Output to a pipe or file is usually buffered in blocks, so the line is pushed out at
        // once.
        std::fflush(stdout);
    }
    // Without a page builtFor_ stays behind, and the rebuild happens at a later poll.
    if (builtFor_ != attempts_ && desktop.page != nullptr)
        Rebuild(desktop);
}

// The page anew: the status line, a label and a clone of the model for
// every state in a row at 100 %, and the room for the enlarged row below.
// The inactive cell is added first and every other cell takes its
// activity from the page, so that only the inactive one is inactive.
void GalleryPreview::Rebuild(C_Desktop& desktop)
{
    builtFor_ = attempts_;
    // A running desktop gets a fresh page, which is opened at the end, once filled. Otherwise the
    // existing page is filled and left unopened.
    const bool open = desktop.state == DesktopStates::Running;
    if (open) {
        desktop.ClosePage();
        desktop.CreatePage();
    }
    // Read after CreatePage, as the pointer from before it would be that of the closed page.
    C_Widget* page = desktop.page;
    // The cells hold plain pointers to widgets of the previous page, which BeforePaint must not
    // touch any more.
    cells_.clear();
    std::string status = problem_.empty()
        ? "Preview of " + path_ + " (load " + std::to_string(goodLoads_) + ")"
        : "error: " + problem_ + (model_ != nullptr ? " -- the last good version is shown" : "");
    if (!graphicsProblem_.empty())
        status = "error: " + graphicsProblem_ + "; " + status;
    status_ = MakeLabel(status, Box(Margin, 8, WindowWidth - 2 * Margin, StatusHeight),
                        problem_.empty() ? Ink : ErrorInk, true);
    page->AddChild(status_);
    if (model_ != nullptr) {
        float width = 0;
        float height = 0;
        SizeOf(*model_, width, height);
        // A 120 x 40 template gives a cell of 132 x 52, the border counted on both sides.
        const int cellWidth = int(width) + 2 * Border;
        const int cellHeight = int(height) + 2 * Border;
        std::vector<PreviewState> order = states_;
        std::stable_partition(order.begin(), order.end(),
                              [](PreviewState s) { return s == PreviewState::Inactive; });
        // Places in the order of states_, added in `order`.
        int x = Margin;
        // 16 + 40 + 18 = 74: the captions stand in the 18 pixels above each cell, below the status
        // line.
        int y = Margin + StatusHeight + LabelHeight;
        int rowBottom = y;
        std::vector<std::pair<int, int>> places;
        for (std::size_t i = 0; i < states_.size(); ++i) {
            // The captions are 90 wide, so narrow cells are spaced by that width to keep
            // neighbouring captions apart.
            const int step = std::max(cellWidth, 90) + CellGap;
            // The test for x > Margin keeps the first cell of a row in place even when it is too
            // wide; wrapping it would only leave an empty row.
            if (x + cellWidth > WindowWidth - Margin && x > Margin) {
                x = Margin;
                y = rowBottom + CellGap + LabelHeight;
            }
            places.emplace_back(x, y);
            rowBottom = std::max(rowBottom, y + cellHeight);
            x += step;
        }
        // The largest enlargement, from 4 down to 2, whose rows fit below.
        const int top = rowBottom + CellGap;
        // Stands when not even 2 fits; AfterPaint then cuts off what lies outside the image.
        enlargement_ = 2;
        // Six cells of 132 x 52 with top at 150: factor 4 fits one per row and ends at 1518,
        // factor 3 fits two per row and ends at 150 + 3 * 156 + 2 * 24 = 666, within 752, so 3 is
        // taken.
        for (int factor = 4; factor >= 2; --factor) {
            int ex = Margin;
            int ey = top;
            int bottom = ey;
            for (std::size_t i = 0; i < states_.size(); ++i) {
                if (ex + cellWidth * factor > WindowWidth - Margin && ex > Margin) {
                    ex = Margin;
                    ey = bottom + CellGap;
                }
                bottom = std::max(bottom, ey + cellHeight * factor);
                ex += cellWidth * factor + CellGap;
            }
            if (bottom <= WindowHeight - Margin) {
                enlargement_ = factor;
                break;
            }
        }
        // The same walk as in the trial above, now keeping the positions; the two must wrap alike
        // or the chosen factor may not fit.
        int ex = Margin;
        int ey = top;
        int bottom = ey;
        std::vector<std::pair<int, int>> targets;
        for (std::size_t i = 0; i < states_.size(); ++i) {
            if (ex + cellWidth * enlargement_ > WindowWidth - Margin && ex > Margin) {
                ex = Margin;
                ey = bottom + CellGap;
            }
            targets.emplace_back(ex, ey);
            bottom = std::max(bottom, ey + cellHeight * enlargement_);
            ex += cellWidth * enlargement_ + CellGap;
        }
        for (PreviewState state : order) {
            // `order` differs from states_ when there is an inactive cell, so the position is
            // looked up by state.
            const std::size_t i =
                std::size_t(std::find(states_.begin(), states_.end(), state) - states_.begin());
            auto* clone = static_cast<C_Widget*>(model_->Clone());
            // A state whose clone fails gets no cell and its place stays empty.
            if (clone == nullptr)
                continue;
            clone->name.Assign(PreviewStateName(state));
            clone->id = 0;
            // The widget is inset by the border, so decal parts reaching up to 6 pixels outside it
            // are still inside the area that gets enlarged.
            clone->rect = Box(float(places[i].first + Border), float(places[i].second + Border),
                              width, height);
            clone->flag1 = 1;
            clone->visible = 1;
            clone->activeMode = state == PreviewState::Inactive ? 0 : 1;
            clone->selected = state == PreviewState::Selected ? 1 : 0;
            page->AddChild(clone);
            page->AddChild(MakeLabel(
                PreviewStateName(state),
                Box(float(places[i].first), float(places[i].second - LabelHeight), 90, LabelHeight),
                Ink, false));
            // Searched in the clone, since the focus must go to a widget on the page and not to
            // the template's own.
            C_Widget* focusTarget =
                state == PreviewState::Focused ? FindInTree(clone, ShowsCaret) : nullptr;
            cells_.push_back(PreviewCell{state, clone, focusTarget, places[i].first,
                                         places[i].second, cellWidth, cellHeight, targets[i].first,
                                         targets[i].second});
        }
    }
    if (open)
        desktop.OpenPage();
}

// Sets the states and the focus afresh on each call, overriding what input did to them in between.
// Inactive and selected cells stay in the normal state here, as Rebuild has already set their
// activeMode and selected.
void GalleryPreview::BeforePaint(C_Desktop& desktop)
{
    for (const PreviewCell& cell : cells_) {
        switch (cell.state) {
        case PreviewState::Hover: cell.widget->state = WidgetStates::Hover; break;
        case PreviewState::Pressed: cell.widget->state = WidgetStates::Pressed; break;
        default: cell.widget->state = WidgetStates::Normal; break;
        }
        if (cell.focusTarget != nullptr)
            desktop.focus = cell.focusTarget;
    }
}

// Nearest-neighbour copies of each cell, `enlargement_` times larger.
void GalleryPreview::AfterPaint(C_GraphicApi& api)
{
    C_Surface* surface = api.GetSurface();
    C_Image* image = surface != nullptr ? surface->FindImage(ChannelIds::Colour) : nullptr;
    // The copy moves whole 32-bit pixels, so an image of another depth is left without the
    // enlarged row.
    if (image == nullptr || image->pixels == nullptr || image->bitsPerPixel != 32)
        return;
    auto row = [image](int y) {
        // In a bottom-up image 768 high, row 0 of the page is stored as row 767.
        const int stored = image->bottomUp ? image->height - 1 - y : y;
        return reinterpret_cast<std::uint32_t*>(image->pixels +
                                                std::size_t(stored) * std::size_t(image->pitch));
    };
    const int factor = enlargement_;
    for (const PreviewCell& cell : cells_) {
        for (int dy = 0; dy < cell.height * factor; ++dy) {
            const int toY = cell.toY + dy;
            // Integer division repeats each source row `factor` times: at 3, dy 0 to 2 read the
            // cell's row 0 and dy 3 to 5 its row 1. Columns work the same way.
            const int fromY = cell.y + dy / factor;
            // Source and target are both checked, since either may lie outside the image. The
            // targets start below the last 100 % row, so no copy overwrites a cell that is still
            // to be read.
            if (toY < 0 || toY >= image->height || fromY < 0 || fromY >= image->height)
                continue;
            const std::uint32_t* from = row(fromY);
            std::uint32_t* to = row(toY);
            for (int dx = 0; dx < cell.width * factor; ++dx) {
                const int toX = cell.toX + dx;
                const int fromX = cell.x + dx / factor;
                if (toX >= 0 && toX < image->width && fromX >= 0 && fromX < image->width)
                    to[toX] = from[fromX];
            }
        }
    }
}
