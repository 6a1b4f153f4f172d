// Uniform rows: stretched draws whose every source row is one value. The
// GUI's faces are painted as vertical gradients, so the centre of a
// nine-piece look holds one colour pixel and one alpha value per row; a
// scaled draw of it makes each target row that one value blended onto the
// target, whichever columns the row samples. Such rows are drawn from the
// value alone, without gathering the source row, with the per-pixel
// arithmetic of the routine they stand in for. Private to the drawing: the
// framed images' memo marks the draws it keeps, the replay draws them.
#pragma once

#include <cstdint>

#include "render/RasterState.h"
#include "render/draw/DrawCall.h"

// True when a recorded draw can take the uniform rows: a scaled draw that
// blends the source colour by its alpha image with nearest sampling (no
// tint, filtering, adjustment or target coverage, source and target
// keeping red, green and blue in the same bytes), whose source area's rows
// each hold one 32-bit pixel and one alpha value now. Mirrored draws
// qualify: a row reads only columns of its own source row either way.
bool HasUniformRows(const RecordedDraw& draw, const RecordedState& state);

// The row routine for the rows of one such draw, set up for it; `general`
// is the routine the draw was recorded with. Each row whose source row
// (still) holds one value is blended from that value, exactly as `general`
// would blend it; any other row, and every row of a draw onto its own
// source, goes through `general`. Pixels may have changed since the draw
// was recorded, so each source row is looked at once per draw. Used under
// RasterLock.
RowRoutine UniformRowsRoutine(RowRoutine general);

// Rows drawn from their one value, counted (tests see the path taken).
extern std::uint64_t UniformRowsDrawn;
