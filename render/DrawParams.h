// DrawParams: the parameter record of image drawing (placement, mirroring,
// wrapping, fill modes, opacity, filter, colour key, tint, brightness and
// contrast). Callers own their records; the drawing changes the record it
// is given in place when the source asks for a key or a tint. One default
// record exists for the whole program, used when a call passes none; it is
// shared and changed only under RasterLock.
#pragma once

#include <cstdint>

#include "core/ValueTypes.h"

struct DrawParams {
    // The factors the source is scaled by along x and y.
    C_Vector2D scale{1, 1};
    float angle = 0; // degrees, positive turns clockwise on screen
    C_Vector2D hotspot; // placement point; its anchor is the alignment
    C_Vector2D tileOffset; // phase of the tile grid of a tiled framed image
    std::uint8_t mirrorY = 0; // read the source from its bottom row upwards
    std::uint8_t mirrorX = 0; // read the source from its right column leftwards
    std::uint8_t wrapX = 0; // 1: copies repeat along x (image blit)
    std::uint8_t wrapY = 0; // 1: copies repeat along y
    std::uint32_t reservedA = 0; // read by nothing
    std::uint8_t fillModeX = 0; // framed images: 0 stretch, 1 tile
    std::uint8_t fillModeY = 0; // framed images: 0 stretch, 1 tile
    float opacity = 1.0f; // 0 draws nothing, 1 or more is opaque
    std::uint32_t reservedB = 0; // read by nothing
    std::uint32_t filter = 0; // non-zero: bilinear when scaled or rotated
    std::uint32_t reservedC = 0; // read by nothing
    // Source pixels of this colour are not drawn while keyEnabled is 1 (magenta by default).
    C_Color keyColour{1.0f, 0.0f, 1.0f, 1.0f};
    std::uint8_t keyEnabled = 0; // 1: the colour key is applied
    // Multiplies the source's colour while tintEnabled is 1 (its alpha the opacity).
    C_Color tintColour{1.0f, 1.0f, 1.0f, 1.0f};
    std::uint8_t tintEnabled = 0; // 1: the tint is applied
    C_Color brightness; // red, green, blue offsets as fractions of 256
    std::uint8_t brightnessEnabled = 0; // 1: brightness is applied
    C_Color contrast; // red, green, blue factors
    std::uint8_t contrastEnabled = 0; // 1: contrast is applied
};

// The record DefaultDrawParams starts from: scale (1, 1), opacity 1 and
// every other field 0, its key and tint colours included.
DrawParams MakeDefaultDrawParams();

// The program-wide record used when a draw passes none. Unlike a freshly
// initialised record it has scale (1, 1), opacity 1 and every other field 0,
// its key and tint colours included. Callers hold RasterLock while they
// read or change it. Built on first use, so that static initialisers of
// other modules can reach it; released at exit. Inline: every draw asks
// whether its record is this one.
inline DrawParams& DefaultDrawParams()
{
    static DrawParams params = MakeDefaultDrawParams();
    return params;
}
