// A theme: the palette and the metrics the GUI's images and widget
// templates are built with. The same painting and template code builds
// every theme's guigfx.pak and widgets/*.wgt; only this table differs.
// Colours are 0xRRGGBB.
#pragma once

#include <cstdint>

// A bevelled rectangle's colours: a one-pixel border, one inner line on
// each side and a face shaded from top to bottom inside them. Corner
// pixels of a rounded face are only partly covered.
struct BevelStyle {
    std::uint32_t border;
    std::uint32_t topLeft;
    std::uint32_t bottomRight;
    std::uint32_t faceTop;
    std::uint32_t faceBottom;
    float cornerCoverage; // 1: square corners
};

// A title-bar strip.
struct TitleStyle {
    std::uint32_t highlight; // top row
    std::uint32_t top;
    std::uint32_t bottom;
    std::uint32_t edge; // bottom row
};

// Option rings and check boxes in one state: an outline and an inner face
// shaded from top to bottom.
struct BoxStyle {
    std::uint32_t outline;
    std::uint32_t faceTop;
    std::uint32_t faceBottom;
};

struct Theme {
    // The folder under the data folder the theme's files go into; empty
    // for the default theme, whose files are the data folder's own.
    const char* folder;

    // Button faces at rest, under the mouse, pressed and inactive; the
    // scroll thumb; sunken text fields; raised panels.
    BevelStyle faceNormal, faceHover, facePressed, faceInactive;
    BevelStyle scrollThumb;
    BevelStyle fieldNormal, fieldInactive;
    BevelStyle framePanel;
    // The window frame: the window face, a lit inner line on the top and
    // left, a shaded one on the bottom and right, and the outline.
    std::uint32_t windowFace, windowLit, windowShade, windowOutline;
    TitleStyle titleActive, titleInactive;
    BoxStyle boxNormal, boxHover, boxPressed, boxInactive;
    // Dots, check marks, arrows and title symbols; the lit and the shaded
    // side of the thumb's ridges.
    std::uint32_t markInk, ridgeLit, ridgeShade;
    // Text on faces, fields and the window face, and the same while
    // inactive; symbols on inactive faces are faded to this opacity.
    std::uint32_t textInk, inactiveTextInk;
    float inactiveInkOpacity;
    // Title-bar captions of active and inactive forms.
    std::uint32_t activeTitleInk, inactiveTitleInk;
    // The scroll bars' trough and its edge, and a page area held down.
    std::uint32_t trackFill, trackEdge, pagePressedShade;

    // Metrics: the radius of an option button's dot and the half width of
    // a check mark's strokes, in pixels.
    float optionDotRadius;
    float checkMarkHalfWidth;
};

// Today's look: light from the top left, cool greys with a blue accent.
extern const Theme LightTheme;
// The dark one, in the folder "themes/dark".
extern const Theme DarkTheme;

// Every theme the builder writes, the default first.
inline const Theme* const Themes[] = {&LightTheme, &DarkTheme};
