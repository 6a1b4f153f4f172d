// C_Form: a window inside the GUI with four display states (normal,
// minimised, maximised, collapsed). Child 0 is its content; four pages of
// type 0 with parts 4 to 7 frame it in each state, and the buttons of
// parts 8 to 11 inside the pages change the state. The form's pageIndex
// always points one before the page of its state. Ownership as C_Widget;
// frame loop thread only.
#pragma once

#include <cstdint>

#include "gui/Widget.h"

class C_Desktop;

class C_Form : public C_Widget {
public:
    C_Form();
    ~C_Form() override = default;

    // The widget reset, then formState 0.
    void Init() override;
    C_Object* Clone() override;
    bool Load(C_Stream* stream, std::uint32_t option) override;
    bool Save(C_Stream* stream, std::uint32_t option) override;
    ClassId GetClassId() override { return ClassIds::Form; }
    using C_Widget::CopyTo;
    // Keeps restoreRect := rect and, the first time the form is opened in a
    // tree, sets pageIndex (and the rectangle) for its state; then the
    // widget's Activate.
    void Activate(WidgetHook hook) override;
    // The widget copy, then formState.
    virtual void CopyTo(C_Form* destination);

    // pageIndex := the index of the page of formState, minus 1; a collapsed
    // form whose y2 is a height takes the collapsed page's height.
    void SelectStatePage();
    // The four form buttons: Minimise, Restore, Maximise and Collapse.
    // `dock` is where a minimised form docks: the form's parent, or the
    // desktop's page when it has none. `desktop` is handed to the parent's
    // reaction that Restore and Collapse run.
    void Minimise(C_Widget* dock);
    void Restore(C_Desktop* desktop, C_Widget* dock);
    void Maximise(C_Widget* dock);
    void Collapse(C_Desktop* desktop, C_Widget* dock);

    std::uint8_t formState = FormStates::Normal; // a FormStates code
};

// The form button action of a released button of type 1 with part 8 to 11:
// the form is the button's grandparent (nothing without one or when it is
// not a form); `page` is the desktop's page, the dock of a form without
// parent.
void RunFormButton(C_Desktop* desktop, C_Widget* button, C_Widget* page);

// Places the minimised forms of the widget's docked list in rows from its
// bottom edge upwards, each as wide and high as its part-5 page, across
// the width of the widget's own API's effective viewport. Marks every
// docked form inactive. Nothing without an API or docked forms.
void ArrangeDockedForms(C_Widget* widget);
