/*
 * Moves a form between its display states by choosing which child page frames it and by rewriting
 * its rectangle. A button press goes through RunFormButton to one of the four state methods, which
 * set formState first because SelectStatePage reads it to find the page. The normal rectangle
 * waits in restoreRect while the form is in another state. Minimised forms are also entered in
 * their dock's docked list, and ArrangeDockedForms, run from the desktop's activity pass, gives
 * them their places for the frame.
 */
#include "gui/Form.h"

#include <new>

#include "core/Collection.h"
#include "gui/GuiStream.h"
#include "gui/PayloadMarker.h"
#include "gui/WidgetReactions.h"
#include "render/GraphicApi.h"

namespace {

constexpr std::uint8_t DockedAnchors = Anchors::Left | Anchors::Bottom; // from the bottom edge
constexpr std::uint8_t FillAnchor2 = Anchors::Right | Anchors::Bottom;

// The page of a state: the child of type 0 whose part is 4 + state.
C_Widget* StatePage(C_Widget& form, std::uint8_t state)
{
    // A loaded state can be any byte, so one past Collapsed gets no page here, and callers must
    // take null as "leave pageIndex alone".
    if (state > FormStates::Collapsed)
        return nullptr;
    return form.FindChild(WidgetTypes::Plain, std::uint16_t(WidgetParts::NormalPage + state));
}

// A maximised form fills its parent.
void FillParent(C_Rect& rect)
{
    // The zeros are offsets from the parent's edges, not a size, so the form goes on filling a
    // parent that is resized.
    rect.x1 = 0;
    rect.y1 = 0;
    rect.x2 = 0;
    rect.y2 = 0;
    rect.anchor1 = Anchors::Left;
    rect.anchor2 = FillAnchor2;
}

// The high four bits of an anchor byte govern y and the low four govern x.
bool IsHeight(std::uint8_t anchor2) { return (anchor2 & 0xF0) == Anchors::SizeY; }

} // namespace

C_Form::C_Form() { C_Form::Init(); }

void C_Form::Init()
{
    C_Widget::Init();
    formState = FormStates::Normal;
}

C_Object* C_Form::Clone()
{
    auto* copy = new (std::nothrow) C_Form();
    if (copy != nullptr)
        CopyTo(copy);
    return copy;
}

bool C_Form::Load(C_Stream* stream, std::uint32_t option)
{
    if (!C_Widget::Load(stream, option))
        return false;
    // Without the marker the load still succeeds and formState keeps the value it had.
    if (!ReadPayloadMarker(stream))
        return true;
    ReadField(stream, formState);
    return true;
}

bool C_Form::Save(C_Stream* stream, std::uint32_t option)
{
    bool saved = C_Widget::Save(stream, option);
    // Written even when the widget's part reported failure; the result returned is the widget's
    // alone.
    WritePayloadMarker(stream);
    WriteField(stream, formState);
    return saved;
}

void C_Form::Activate(WidgetHook hook)
{
    // Copied before the switch below changes corners or anchors, so that Restore has the rectangle
    // from before.
    restoreRect = rect;
    // The link pass sets siblings on a child, and in the same walk the indexInParent of the pages,
    // which pageIndex is computed from.
    if (opened == 0 && siblings != nullptr) {
        C_Widget* page = StatePage(*this, formState);
        switch (formState) {
        case FormStates::Minimised:
            rect.anchor1 = DockedAnchors;
            rect.anchor2 = DockedAnchors;
            break;
        case FormStates::Maximised: FillParent(rect); break;
        case FormStates::Collapsed:
            if (page != nullptr)
                rect.y2 = page->rect.y2 + rect.y1;
            break;
        default: break;
        }
        if (page != nullptr && formState <= FormStates::Collapsed)
            pageIndex = page->indexInParent - 1;
    }
    C_Widget::Activate(hook);
}

void C_Form::CopyTo(C_Form* destination)
{
    if (destination == nullptr || destination == this)
        return;
    C_Widget::CopyTo(destination);
    destination->formState = formState;
}

void C_Form::SelectStatePage()
{
    C_Widget* page = StatePage(*this, formState);
    if (page == nullptr)
        return;
    // Child 0 is the content, so pages count from child 1: a page at child 3 gives pageIndex 2.
    pageIndex = page->indexInParent - 1;
    // With y2 a height, a form 300 high whose collapsed page has y2 24 becomes 24 high; a y2 that
    // is an edge stays.
    if (formState == FormStates::Collapsed && IsHeight(rect.anchor2))
        rect.y2 = page->rect.y2;
}

void C_Form::Minimise(C_Widget* dock)
{
    // Only a normal form's rectangle is kept. Going from normal to maximised to minimised must not
    // store the filled rectangle, or Restore would bring that back.
    if (formState == FormStates::Normal)
        restoreRect = rect;
    formState = FormStates::Minimised;
    if (siblings != nullptr)
        SelectStatePage();
    // The link pass copies rect into working, anchors included, and ArrangeDockedForms then writes
    // coordinates only, so it depends on these bottom anchors.
    rect.anchor1 = DockedAnchors;
    rect.anchor2 = DockedAnchors;
    // Minimising twice docks the form twice; Restore removes every entry.
    AddDocked(dock, this);
}

void C_Form::Restore(C_Desktop* desktop, C_Widget* dock)
{
    // Tests the old state, so it has to come before formState is overwritten.
    if (formState == FormStates::Minimised)
        RemoveDocked(dock, this);
    formState = FormStates::Normal;
    if (siblings != nullptr)
        SelectStatePage();
    // Brings back the anchors along with the corners, which undoes docking or filling.
    rect = restoreRect;
    if (parent != nullptr)
        ReactToChild(desktop, WidgetEvent::Moving, parent, this);
}

void C_Form::Maximise(C_Widget* dock)
{
    if (formState == FormStates::Minimised)
        RemoveDocked(dock, this);
    if (formState == FormStates::Normal)
        restoreRect = rect;
    formState = FormStates::Maximised;
    if (siblings != nullptr)
        SelectStatePage();
    FillParent(rect);
}

void C_Form::Collapse(C_Desktop* desktop, C_Widget* dock)
{
    if (formState == FormStates::Minimised)
        RemoveDocked(dock, this);
    if (formState == FormStates::Normal)
        restoreRect = rect;
    formState = FormStates::Collapsed;
    if (siblings != nullptr)
        SelectStatePage();
    if (parent != nullptr)
        ReactToChild(desktop, WidgetEvent::Moved, parent, this);
}

void RunFormButton(C_Desktop* desktop, C_Widget* button, C_Widget* page)
{
    if (button == nullptr || button->type != WidgetTypes::Button || button->parent == nullptr)
        return;
    // The cast of a null pointer is null, so a button whose page has no parent also ends here.
    auto* form = dynamic_cast<C_Form*>(button->parent->parent);
    if (form == nullptr)
        return;
    // Chosen the same way for each button, so a form that keeps its parent is removed from the
    // list Minimise added it to.
    C_Widget* dock = form->parent != nullptr ? form->parent : page;
    switch (button->part) {
    case WidgetParts::MinimiseButton: form->Minimise(dock); break;
    case WidgetParts::RestoreButton: form->Restore(desktop, dock); break;
    case WidgetParts::MaximiseButton: form->Maximise(dock); break;
    case WidgetParts::CollapseButton: form->Collapse(desktop, dock); break;
    default: break;
    }
}

void ArrangeDockedForms(C_Widget* widget)
{
    if (widget == nullptr || widget->api == nullptr || widget->ChildCount() == 0 ||
        widget->docked == nullptr || widget->docked->count == 0)
        return;
    const C_Rect& viewport = widget->api->effectiveViewport;
    const float width = viewport.x2 - viewport.x1;
    // x is the left of the next place, row the height of the rows already filled, h and v the last
    // page size read.
    float x = 0, row = 0, h = 0, v = 0;
    for (std::uint32_t i = 0; i < widget->docked->count; ++i) {
        auto* entry = AsWidget(widget->docked->At(i));
        if (entry == nullptr)
            continue;
        // An entry that is not a form, or a form without a minimised page,
        // takes the size of the entry before it.
        if (auto* form = dynamic_cast<C_Form*>(entry)) {
            form->inactive = 1;
            if (C_Widget* page = form->FindChild(WidgetTypes::Plain, WidgetParts::MinimisedPage)) {
                // Read from working, which the link pass refreshes, so linking must come first.
                v = page->working.y2 - page->working.y1;
                h = page->working.x2 - page->working.x1;
            }
        }
        entry->working.x1 = x;
        entry->working.y1 = -row - v;
        entry->working.x2 = x + h;
        entry->working.y2 = -row;
        // Asks whether another entry of this width fits. At width 100 with pages 40 by 20, the
        // first two take x 0 to 40 and 40 to 80, then 40 + 40 + 40 exceeds 100 and the third
        // starts a row at y -40 to -20.
        if (x + h + h <= width) {
            x += h;
        } else {
            row += v;
            x = 0;
        }
    }
}
