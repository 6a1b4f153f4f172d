// The gallery's page: clones of the nine widget templates placed, named
// and captioned the way an application builds its GUI, plus labels made of
// one caption text layer each. The templates stay with the caller; the
// page owns every widget added to it.
#pragma once

#include <cstddef>
#include <memory>

#include "gallery/GalleryState.h"
#include "gui/Widget.h"

struct GalleryTemplates {
    enum Kind { Form, Frame, Button, Option, CheckBox, HScroll, VScroll, TextBox, ScrollSpace };
    struct File {
        const char* path;
        C_Widget* (*create)();
    };
    static constexpr std::size_t Count = 9;
    static const File Files[Count];

    C_Widget* operator[](Kind kind) const { return loaded[kind].get(); }
    std::unique_ptr<C_Widget> loaded[Count];
};

// Builds the page's widgets from the templates and records in `widgets`
// the ones the hooks read and write.
void BuildGalleryPage(C_Widget* page, const GalleryTemplates& templates, GalleryWidgets& widgets);

// Names of the widgets scenes and tests look up on the page.
namespace GalleryNames {
inline constexpr const char* EditorForm = "EditorForm";
inline constexpr const char* SecondForm = "SecondForm";
inline constexpr const char* LineBox = "LineBox";
inline constexpr const char* PasswordBox = "PasswordBox";
inline constexpr const char* NotesBox = "NotesBox";
inline constexpr const char* ScrollSpace = "ItemSpace";
inline constexpr const char* RepeatButton = "RepeatButton";
} // namespace GalleryNames
