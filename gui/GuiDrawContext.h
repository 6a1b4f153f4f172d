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
    C_Collection* graphics = nullptr; // images of image and brush layers
    C_Collection* fonts = nullptr; // fonts of text layers
    const C_Widget* focus = nullptr; // the keyboard-focus widget
    C_GraphicApi* desktopApi = nullptr; // its HasFocus shows a focused caret
};
