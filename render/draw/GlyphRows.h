// Private to the text drawing: glyph pieces drawn straight from a glyph
// page's coverage onto a 32-bit frame, with the set-up done once for all
// the glyphs of a page in a call. It covers the usual glyph draw: an
// alpha-only page, unscaled and unturned, onto a target without a coverage
// image whose red, green and blue fill whole bytes, at an opacity weight of
// at most 256, with the wide row routines in use; it gives the pixels that
// DrawTransformedPieces gives for the same pieces. Everything else is left
// to DrawTransformedPieces. RasterLock is held from the set-up to the last
// piece; drawing thread only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "render/RasterState.h"

class C_Rect;
class C_Surface;
struct DrawParams;
struct TransformedPiece;

// What a set-up leaves for the pieces: the frame's rows, the page's
// coverage image, the bounds and the blend's constants.
struct GlyphBlit {
    std::uint8_t* firstRow = nullptr; // frame row 0
    std::ptrdiff_t rowStep = 0; // bytes from one frame row to the next
    const std::uint8_t* coverage = nullptr; // the page's alpha device copy
    std::ptrdiff_t coveragePitch = 0;
    std::int32_t pageWidth = 0;
    std::int32_t pageHeight = 0;
    RasterBounds bounds;
    std::uint32_t tint = 0; // the tint packed in the frame's format
    std::uint32_t colourMask = 0; // the frame's red, green and blue bits
    std::int32_t weight = 256; // opacity weight W
};

// Under RasterLock: true, with `blit` filled, when DrawTransformedPieces of
// the page onto the target with no viewport, the clip and the record would
// draw every piece of an unscaled glyph through the direct path and the
// tinted mask rows; it then leaves on the record and the raster target what
// that set-up leaves (the tint switched on, the target bound). False, with
// nothing drawn, when the draw takes another way (or draws nothing at all).
bool PrepareGlyphBlitLocked(C_Surface* page, C_Surface* target, const C_Rect* clip,
                            DrawParams& params, GlyphBlit& blit);

// Under RasterLock, after a set-up that returned true: the pieces, in
// order, as DrawTransformedPieces draws them.
void DrawGlyphPiecesLocked(const GlyphBlit& blit, const TransformedPiece* pieces, int count);
