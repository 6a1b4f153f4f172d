// Test helpers for the GUI data files the build makes: their paths, their
// bytes, loading a template into a fresh object of its class, and walks
// over a template's widget tree and over every layer of its decals.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "core/Collection.h"
#include "core/Rect.h"
#include "core/Stream.h"
#include "gui/Decal.h"
#include "gui/Widget.h"
#include "support/StreamBytes.h"

inline std::string DataFilePath(const char* name)
{
    return std::string(VELMORA_DATA_DIR) + "/" + name;
}

struct GuiGfxEntry {
    const char* name;
    int width;
    int height;
};

// The index table of guigfx.pak the templates are built against:
// position, name, size.
inline constexpr GuiGfxEntry GuiGfxEntries[] = {
    {"face.normal", 32, 32},
    {"face.hover", 32, 32},
    {"face.pressed", 32, 32},
    {"face.inactive", 32, 32},
    {"field.normal", 16, 16},
    {"field.inactive", 16, 16},
    {"frame.window", 16, 16},
    {"frame.panel", 16, 16},
    {"title.active", 16, 18},
    {"title.inactive", 16, 18},
    {"option.ring.normal", 13, 13},
    {"option.ring.hover", 13, 13},
    {"option.ring.pressed", 13, 13},
    {"option.ring.inactive", 13, 13},
    {"option.dot", 13, 13},
    {"check.box.normal", 13, 13},
    {"check.box.hover", 13, 13},
    {"check.box.pressed", 13, 13},
    {"check.box.inactive", 13, 13},
    {"check.mark", 13, 13},
    {"arrow.left", 4, 7},
    {"arrow.right", 4, 7},
    {"arrow.up", 7, 4},
    {"arrow.down", 7, 4},
    {"scroll.thumb", 16, 16},
    {"grip.horizontal", 8, 6},
    {"grip.vertical", 6, 8},
    {"glyph.minimise", 9, 8},
    {"glyph.maximise", 9, 8},
    {"glyph.restore", 9, 8},
};

// The position of the named entry in the table.
inline std::uint32_t GuiGfxIndexOf(const char* name)
{
    for (std::uint32_t i = 0; i < std::size(GuiGfxEntries); ++i)
        if (std::string(GuiGfxEntries[i].name) == name)
            return i;
    return std::uint32_t(std::size(GuiGfxEntries));
}

// Every widget of the tree, the root first, depth first in child order.
inline void ForEachWidget(C_Widget* root, const std::function<void(C_Widget&)>& visit)
{
    if (root == nullptr)
        return;
    visit(*root);
    for (std::uint32_t i = 0; i < root->ChildCount(); ++i)
        ForEachWidget(root->ChildAt(i), visit);
}

// Every layer of both lists of every decal of the widget, with its slot.
inline void ForEachLayer(C_Widget& widget,
                         const std::function<void(int slot, bool selected, C_Object&)>& visit)
{
    for (int slot = 0; slot < DecalSlotCount; ++slot) {
        C_Decal* decal = widget.decals[slot];
        if (decal == nullptr)
            continue;
        for (C_Collection* list : {decal->layers, decal->selectedLayers}) {
            if (list == nullptr)
                continue;
            for (std::uint32_t i = 0; i < list->count; ++i) {
                if (list->At(i) != nullptr)
                    visit(slot, list == decal->selectedLayers, *list->At(i));
            }
        }
    }
}

// The rectangles of the widget's children laid out in `client` as the
// desktop lays them out: each against its previous visible sibling's
// rectangle and its next visible sibling's own rectangle (or the client
// area's bottom-right corner).
inline std::vector<C_Rect> LayOutChildren(C_Widget& parent, const C_Rect& client)
{
    const C_Rect none;
    std::vector<C_Rect> placed(parent.ChildCount());
    C_Rect previous;
    for (std::uint32_t i = 0; i < parent.ChildCount(); ++i) {
        C_Rect next(0, 0, 0, 0, 0x11, 0x11, C_Vector2D());
        ResolveRect(&next, client, &none, &none);
        for (std::uint32_t j = i + 1; j < parent.ChildCount(); ++j) {
            if (parent.ChildAt(j)->visible == 1) {
                next = parent.ChildAt(j)->rect;
                ResolveRect(&next, client, &none, &none);
                break;
            }
        }
        placed[i] = parent.ChildAt(i)->rect;
        ResolveRect(&placed[i], client, &previous, &next);
        if (parent.ChildAt(i)->visible == 1)
            previous = placed[i];
    }
    return placed;
}
