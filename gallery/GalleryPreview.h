// GalleryPreview: velmora_gallery --preview FILE. Shows one widget template
// or decal (an object file, or its text form in JSON, which is packed as
// velmora_pack packs it) on a page of its own, once for every state it has:
// normal, hover and pressed (when it has decals for them), inactive (a
// decal for it, here or in a child), selected (selected layers) and
// focused (a text layer that shows the caret) — at 100 % in a row, and the
// same row enlarged below it. The file, and the PNG files its JSON names,
// are looked at before every pass: when one of them changed on disk the
// object is loaded again and the page rebuilt; a file that fails to load or
// pack keeps the last good picture and shows the error at the top. So is
// the GUI graphics file of the working directory ("guigfx.pak"), whose
// images the looks draw: a new one takes the place of the old.
// Frame loop thread only.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class C_Desktop;
class C_GraphicApi;
class C_Widget;

// The states a preview shows, in the order of its row.
enum class PreviewState : std::uint8_t { Normal, Hover, Pressed, Inactive, Selected, Focused };

// One state on the page: its clone of the object, and where its picture is
// taken from (at 100 %) and put (enlarged), in window pixels.
struct PreviewCell {
    PreviewState state;
    C_Widget* widget; // owned by the page
    C_Widget* focusTarget; // the widget whose text layer shows the caret
    int x, y, width, height;
    int toX, toY;
};

class GalleryPreview {
public:
    explicit GalleryPreview(std::string path);
    ~GalleryPreview();
    GalleryPreview(const GalleryPreview&) = delete;
    GalleryPreview& operator=(const GalleryPreview&) = delete;

    // Loads the file when it or a picture it names changed since the last
    // look (the first look always loads) and, when the desktop has a page,
    // builds the page anew from the last good object.
    void Poll(C_Desktop& desktop);
    // After the layout of a frame: every cell put in its state.
    void BeforePaint(C_Desktop& desktop);
    // After painting: the enlarged row, copied from the frame's pixels.
    void AfterPaint(C_GraphicApi& api);

    // The states shown, and the loads that succeeded so far.
    const std::vector<PreviewState>& States() const { return states_; }
    const std::vector<PreviewCell>& Cells() const { return cells_; }
    int Enlargement() const { return enlargement_; }
    int GoodLoads() const { return goodLoads_; }
    // The error of the last load, or empty when it succeeded.
    const std::string& Problem() const { return problem_; }

private:
    struct Watched {
        std::filesystem::path path;
        std::filesystem::file_time_type time{};
        std::uintmax_t size = 0;
        bool exists = false;
    };
    static bool Changed(const std::vector<Watched>& watched);
    static std::vector<Watched> Watch(const std::vector<std::filesystem::path>& paths);
    void Load();
    void Rebuild(C_Desktop& desktop);

    std::string path_;
    std::vector<Watched> watched_;
    std::vector<Watched> graphics_;
    std::string graphicsProblem_;
    std::unique_ptr<C_Widget> model_; // the last good object, as a widget
    std::vector<PreviewState> states_;
    std::vector<PreviewCell> cells_;
    int goodLoads_ = 0;
    int attempts_ = 0;
    int builtFor_ = -1;
    std::string problem_;
    C_Widget* status_ = nullptr;
    int enlargement_ = 2;
};

// The name of a state as the preview labels it ("hover").
const char* PreviewStateName(PreviewState state);
