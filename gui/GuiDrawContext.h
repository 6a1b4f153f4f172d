// GuiDrawContext: what layer and decal drawing need from the desktop that
// paints them: its graphics collection (images for image and brush
// layers), its font collection (for text layers), its keyboard-focus
// widget and its own graphics API (whose HasFocus lets a focused text
// layer show its caret). Painting fills one per paint; it owns nothing.
#pragma once

class C_Collection;
class C_GraphicApi;
class C_Widget;

struct GuiDrawContext {
    C_Collection* graphics = nullptr;
    C_Collection* fonts = nullptr;
    const C_Widget* focus = nullptr;
    C_GraphicApi* desktopApi = nullptr;
};
