// The gallery's process-wide state, owned by the gallery's start-up and
// deleted by its shutdown: the window, its graphics API, the fonts, the
// desktop (which owns the GUI graphics and the page), the picture the
// image samples draw, and the widgets whose captions the hooks change.
// Frame loop thread only.
#pragma once

#include <cstdint>

class C_Collection;
class C_Desktop;
class C_GraphicApi;
class C_Image;
class C_Surface;
class C_Widget;
class C_Window;
class GalleryPreview;

// What the hooks show: the widgets they read and the labels they write.
struct GalleryWidgets {
    C_Widget* clickButton = nullptr;
    C_Widget* clickLabel = nullptr;
    C_Widget* repeatButton = nullptr;
    C_Widget* repeatLabel = nullptr;
    C_Widget* horizontalBar = nullptr;
    C_Widget* horizontalLabel = nullptr;
    C_Widget* verticalBar = nullptr;
    C_Widget* verticalLabel = nullptr;
    C_Widget* choiceLabel = nullptr;
    C_Widget* lineBox = nullptr; // the single-line text box
    C_Widget* editorForm = nullptr;
    C_Widget* secondForm = nullptr;
    C_Widget* scrollSpace = nullptr;
    std::int32_t clicks = 0;
    std::int32_t repeats = 0;
};

struct GalleryState {
    C_Window* window = nullptr;
    C_GraphicApi* api = nullptr;
    C_Collection* fonts = nullptr; // C_Font entries of "fonts.pak"
    C_Desktop* desktop = nullptr; // owns "guigfx.pak" and the page
    C_Image* spriteImage = nullptr; // drawn once with the framework's operations
    C_Surface* spriteSurface = nullptr; // borrows spriteImage
    bool spriteDrawn = false;
    GalleryWidgets widgets;
    // With --preview: the page shows this object instead of the gallery's
    // widgets and samples; owned by whoever set it.
    GalleryPreview* preview = nullptr;
};

extern GalleryState Gallery;
