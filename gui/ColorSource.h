// ColorSource: the u32 code stored after every colour of a GUI object. It
// says where the colour used for drawing comes from: a system colour role
// (0 to 32) looked up in the window's system colour table, the stored
// colour itself, or the child colour of the drawn widget's parent.
#pragma once

#include <cstdint>

#include "core/ValueTypes.h"

class C_Widget;

// Where a GUI colour comes from: 0 to 32 a system colour number (its colour replaces the stored
// one), ColorOwn the stored colour itself, ColorParent the parent widget's childColor.
using ColorSource = std::uint32_t;

inline constexpr ColorSource ColorOwn = 33; // the stored colour
inline constexpr ColorSource ColorParent = 34; // the parent widget's childColor

// The colour of a system role: the window's system colour table for the
// numbers that have one; every other number (28, 29, 33 and above when
// reached as a role) gives opaque black.
C_Color SystemRoleColor(ColorSource role);

// The colour a layer of `widget` draws with. ColorParent resolves one level
// only: the parent's own child colour when its childSource is ColorOwn,
// else the parent's childSource as a system role (ColorParent there gives
// black); a widget without parent gets (0, 0, 0, 0). Any other source
// but ColorOwn is a system role.
C_Color ResolveColor(const C_Color& stored, ColorSource source, const C_Widget* widget);
