#include "gui/Widget.h"

#include <new>

#include "core/Collection.h"
#include "core/ErrorState.h"
#include "gui/Decal.h"
#include "gui/GuiOwnership.h"
#include "gui/GuiStream.h"
#include "gui/PayloadMarker.h"
#include "render/GraphicApi.h"

namespace {

// Bytes of the decal list in a template.
constexpr std::uint8_t DecalListStart = 0x7F;
// Looked for only between entries: an 0x80 among the bytes that a decal reads for itself does not
// end the list.
constexpr std::uint8_t DecalListEnd = 0x80;
constexpr std::uint8_t DecalEntry = 0x81;

constexpr float LimitsExtent = 65535.0f;
constexpr std::uint8_t LimitsAnchor2 =
    Anchors::Right | Anchors::Bottom; // x2, y2 from the far edges

// Shared by the constructor and Init, so that a new widget and a reset one start with the same
// limits.
C_Rect DefaultLimits()
{
    return C_Rect(-LimitsExtent, -LimitsExtent, LimitsExtent, LimitsExtent, Anchors::Left,
                  LimitsAnchor2, C_Vector2D());
}

// Accepts null, so callers can pass an empty slot untested. The caller's pointer is not cleared:
// it has to be overwritten or reset afterwards.
void DestroyDecal(C_Decal* decal)
{
    if (decal == nullptr)
        return;
    decal->Free();
    decal->Init();
    delete decal;
}

// The destination's collection becomes a clone of the source's (its old
// entries are destroyed first); a source without one changes nothing.
void CloneCollection(C_Collection* source, C_Collection*& destination)
{
    if (source == nullptr)
        return;
    // Cloned before the old collection is destroyed, so a failed clone leaves the destination with
    // the entries it had.
    auto* copy = dynamic_cast<C_Collection*>(source->Clone());
    if (copy == nullptr)
        return;
    DestroyOwnedCollection(destination);
    destination = copy;
}

// Only forgets the window, parent and API; nothing is released here.
void ClearTarget(RenderTarget& target)
{
    target.window = nullptr;
    target.parent = nullptr;
    target.attachedApi = nullptr;
    target.viewFlag = 0;
    target.focus = 0;
}

// The decal list after the marker: 0x7F, then entries (0x81, slot, decal)
// until 0x80; other bytes are skipped, and the end of the stream ends the
// list. A decal whose slot is beyond the ten is read and dropped, so the
// bytes after it still line up. Without 0x7F there is no list and the byte
// read is not given back.
void LoadDecalList(C_Stream* stream, C_Decal* (&decals)[DecalSlotCount])
{
    std::uint8_t byte = 0;
    if (!ReadValue(stream, byte) || byte != DecalListStart)
        return;
    while (ReadValue(stream, byte) && byte != DecalListEnd) {
        if (byte != DecalEntry)
            continue;
        std::uint8_t slot = 0;
        // If the stream ends right after an entry byte, the decals read so far stay in their
        // slots.
        if (!ReadValue(stream, slot))
            return;
        auto* decal = new (std::nothrow) C_Decal();
        if (decal == nullptr)
            return;
        decal->Load(stream, 0);
        if (slot >= DecalSlotCount) {
            DestroyDecal(decal);
            continue;
        }
        // A second entry for the same slot replaces the first.
        DestroyDecal(decals[slot]);
        decals[slot] = decal;
    }
}

} // namespace

C_Widget::C_Widget()
    : limits(DefaultLimits())
{
    // During construction this can only be the C_Widget reset, so a subclass with reset values of
    // its own has to set them in its own constructor or initialisers.
    C_Widget::Init();
}

C_Widget::~C_Widget()
{
    // Free does not touch the graphics API, which is why it is stopped and deleted separately
    // below.
    C_Widget::Free();
    if (api != nullptr) {
        api->Stop();
        delete api;
    }
}

// Overwrites the collection and decal pointers without looking at them, so on a widget that has
// any, Free must run first or they are leaked.
void C_Widget::Init()
{
    opacity = 1.0f;
    pageIndex = -1;
    children = nullptr;
    extraObjects = nullptr;
    docked = nullptr;
    attachment = nullptr;
    api = nullptr;
    parent = nullptr;
    siblings = nullptr;
    activeChild = nullptr;
    for (C_Decal*& decal : decals)
        decal = nullptr;
    minWidth = 0;
    minHeight = 0;
    // The caption is held by value: emptying it releases its text.
    caption.Free();
    caption.Init();
    limits = DefaultLimits();
    state = WidgetStates::Normal;
    underMouse = 0;
    command = TextCommands::None;
    selected = 0;
    raiseOnClick = 0;
    focusable = 1;
    activeMode = 0;
    opened = 0;
    extraValue = 0;
    ClearTarget(clientTarget);
    ClearTarget(frameTarget);
}

// The decal slots and docked still hold the old addresses afterwards, so a second Free without
// Init in between would delete the same objects twice.
void C_Widget::Free()
{
    DestroyOwnedCollection(children);
    for (C_Decal* decal : decals)
        DestroyDecal(decal);
    DestroyOwnedCollection(extraObjects);
    // The docked forms belong to the tree, not to this list.
    delete docked;
}

// Makes a plain C_Widget, so a subclass has to override this to keep its class and its extra
// members. Returns null when the allocation fails.
C_Object* C_Widget::Clone()
{
    auto* copy = new (std::nothrow) C_Widget();
    if (copy != nullptr)
        CopyTo(copy);
    return copy;
}

bool C_Widget::Load(C_Stream* stream, std::uint32_t)
{
    // Checked before anything is released: a stream holding another class leaves the widget as it
    // was.
    if (!ReadAndCheckClassId(stream, *this))
        return false;
    // In this order, because Init clears the pointers that Free needs.
    Free();
    Init();
    // The result is not passed on: with the class id right but no payload marker, the load still
    // returns true and the widget stays as the reset left it.
    LoadWidgetPayload(stream);
    return true;
}

bool C_Widget::Save(C_Stream* stream, std::uint32_t)
{
    WriteClassId(stream, *this);
    SaveWidgetPayload(stream);
    return true;
}

bool C_Widget::LoadWidgetPayload(C_Stream* stream)
{
    if (!ReadPayloadMarker(stream))
        return false;
    // From here on, values are told apart by position alone, so each read must match the write at
    // the same place in SaveWidgetPayload. A member added or moved in one has to be added or moved
    // in the other.
    LoadDecalList(stream, decals);
    ReadObject(stream, name);
    ReadField(stream, id);
    ReadField(stream, type);
    ReadField(stream, part);
    ReadObject(stream, rect);
    ReadObject(stream, clientRect);
    ReadObject(stream, limits);
    ReadObject(stream, color1);
    ReadField(stream, source1);
    ReadObject(stream, childColor);
    ReadField(stream, childSource);
    ReadObject(stream, caption);
    ReadField(stream, flag1);
    ReadField(stream, visible);
    ReadField(stream, flag2);
    ReadField(stream, selected);
    ReadField(stream, movable);
    ReadField(stream, pageIndex);
    ReadField(stream, minWidth);
    ReadField(stream, minHeight);
    ReadField(stream, opacity);
    ReadField(stream, resizable);
    ReadField(stream, raiseOnClick);
    ReadField(stream, focusable);
    ReadField(stream, activeMode);
    ReadObject(stream, contentRect);
    // Children come from the class registry by their ids; the collection
    // bounds its count by the bytes left and its nesting depth, so a
    // hostile file cannot make a huge table or a deep recursion.
    extraObjects = LoadCollection(stream);
    // Read after the extra objects because they are stored in that order. The two collections
    // follow each other, so swapping the calls would swap their contents.
    children = LoadCollection(stream);
    return true;
}

void C_Widget::SaveWidgetPayload(C_Stream* stream)
{
    WritePayloadMarker(stream);
    WriteField(stream, DecalListStart);
    // Only filled slots are written, each with its number. Decals in slots 0 and 3 give 0x7F, then
    // 0x81, 0 and the first decal, then 0x81, 3 and the second, then 0x80.
    for (int slot = 0; slot < DecalSlotCount; ++slot) {
        if (decals[slot] == nullptr)
            continue;
        WriteField(stream, DecalEntry);
        // Narrowed to one byte because LoadDecalList reads the slot as one byte.
        WriteField(stream, std::uint8_t(slot));
        decals[slot]->Save(stream, 0);
    }
    WriteField(stream, DecalListEnd);
    WriteObject(stream, name);
    WriteField(stream, id);
    WriteField(stream, type);
    WriteField(stream, part);
    WriteObject(stream, rect);
    WriteObject(stream, clientRect);
    WriteObject(stream, limits);
    WriteObject(stream, color1);
    WriteField(stream, source1);
    WriteObject(stream, childColor);
    WriteField(stream, childSource);
    WriteObject(stream, caption);
    WriteField(stream, flag1);
    WriteField(stream, visible);
    WriteField(stream, flag2);
    WriteField(stream, selected);
    WriteField(stream, movable);
    WriteField(stream, pageIndex);
    WriteField(stream, minWidth);
    WriteField(stream, minHeight);
    WriteField(stream, opacity);
    WriteField(stream, resizable);
    WriteField(stream, raiseOnClick);
    WriteField(stream, focusable);
    WriteField(stream, activeMode);
    WriteObject(stream, contentRect);
    SaveCollection(stream, extraObjects);
    SaveCollection(stream, children);
}

// Adds to the destination rather than emptying it first: where the source has no decal in a slot,
// no children or no extra objects, the destination keeps its own.
void C_Widget::CopyTo(C_Widget* destination)
{
    if (destination == nullptr || destination == this)
        return;
    name.CopyTo(&destination->name);
    destination->id = id;
    destination->type = type;
    destination->part = part;
    if (attachment != nullptr)
        destination->attachment = attachment->Clone();
    destination->rect = rect;
    destination->clientRect = clientRect;
    destination->limits = limits;
    destination->contentRect = contentRect;
    for (int slot = 0; slot < DecalSlotCount; ++slot) {
        if (decals[slot] == nullptr)
            continue;
        // The old decal is destroyed only once its replacement exists, so a failed clone leaves
        // the slot as it was.
        auto* copy = dynamic_cast<C_Decal*>(decals[slot]->Clone());
        if (copy == nullptr)
            continue;
        DestroyDecal(destination->decals[slot]);
        destination->decals[slot] = copy;
    }
    // Only the pointer is copied. The copy is not entered in the parent's list, and its siblings
    // and indexInParent are left alone.
    destination->parent = parent;
    if (children != nullptr) {
        CloneCollection(children, destination->children);
        // Needed because each cloned child has copied its parent pointer from the original and so
        // still points into the source tree.
        destination->LinkChildren();
    }
    destination->pageIndex = pageIndex;
    CloneCollection(extraObjects, destination->extraObjects);
    destination->color1 = color1;
    destination->source1 = source1;
    destination->childColor = childColor;
    destination->childSource = childSource;
    caption.CopyTo(&destination->caption);
    destination->extraValue = extraValue;
    destination->flag1 = flag1;
    destination->visible = visible;
    destination->flag2 = flag2;
    destination->selected = selected;
    destination->movable = movable;
    destination->resizable = resizable;
    destination->raiseOnClick = raiseOnClick;
    destination->minWidth = minWidth;
    destination->minHeight = minHeight;
    destination->activeMode = activeMode;
    destination->focusable = focusable;
    // opacity is the one stored member left out: a clone starts opaque.
}

void C_Widget::Activate(WidgetHook hook)
{
    if (opened == 1)
        return;
    if (hook != nullptr)
        hook(this);
    for (std::uint32_t i : PresentEntries(children))
        if (C_Widget* child = ChildAt(i))
            child->Activate(hook);
    working = rect;
    opened = 1;
}

void C_Widget::Deactivate(WidgetHook hook)
{
    if (opened == 0)
        return;
    if (hook != nullptr)
        hook(this);
    for (std::uint32_t i : PresentEntries(children))
        if (C_Widget* child = ChildAt(i))
            child->Deactivate(hook);
    opened = 0;
}

C_Widget* C_Widget::FindByName(const char* findName, std::uint32_t findId, std::uint16_t findType,
                               std::uint8_t recursive)
{
    if (findName == nullptr)
        return nullptr;
    for (std::uint32_t i : PresentEntries(children)) {
        C_Widget* child = ChildAt(i);
        if (child == nullptr)
            continue;
        if (child->name.Equals(findName) && child->type == findType && child->id == findId)
            return child;
        if (recursive == 1)
            if (C_Widget* found = child->FindByName(findName, findId, findType, recursive))
                return found;
    }
    return nullptr;
}

C_Widget* C_Widget::FindChild(std::uint16_t findType, std::uint16_t findPart)
{
    for (std::uint32_t i : PresentEntries(children)) {
        C_Widget* child = ChildAt(i);
        if (child != nullptr && child->type == findType && child->part == findPart)
            return child;
    }
    return nullptr;
}

void C_Widget::AddChild(C_Widget* child)
{
    if (child == nullptr)
        return;
    if (type == WidgetTypes::ScrollSpace) {
        // The content area takes the child and records it as its active child, while the scroll
        // space's own activeChild is unchanged. Without such a part, the child is handled like
        // that of any other widget.
        if (C_Widget* content = FindChild(WidgetTypes::Plain, WidgetParts::ContentArea)) {
            content->activeChild = child;
            content->AddChild(child);
            return;
        }
    }
    // A paged widget keeps its pages in its own list and its content in
    // child 0, which receives new children. With no child 0 to receive
    // them (an empty list, or an entry that is not a widget) they go to
    // the widget's own list.
    C_Widget* receiver = this;
    // With pageIndex 0 and a list of content and one page, a new child is appended to the
    // content's list, and this widget's list still has two entries.
    if (children != nullptr && pageIndex != -1)
        if (C_Widget* content = ChildAt(0))
            receiver = content;
    if (receiver->children == nullptr) {
        receiver->children = new (std::nothrow) C_Collection();
        if (receiver->children == nullptr)
            return;
    }
    // Set on this widget even when child 0 receives the child. It is reached only once the
    // receiver has a list, so a failed allocation changes nothing.
    activeChild = child;
    receiver->children->Insert(receiver->children->count, child);
}

void C_Widget::LinkChildren()
{
    for (std::uint32_t i : PresentEntries(children)) {
        C_Widget* child = ChildAt(i);
        if (child == nullptr)
            continue;
        child->siblings = children;
        child->indexInParent = std::int32_t(i);
        child->parent = this;
        child->LinkChildren();
    }
}

void C_Widget::SetCaption(const char* text)
{
    // Assigning no text changes nothing, here and in the carrier parts.
    caption.Assign(text);
    if (type == WidgetTypes::Form) {
        for (std::uint16_t page : {WidgetParts::NormalPage, WidgetParts::MinimisedPage,
                                   WidgetParts::MaximisedPage, WidgetParts::CollapsedPage})
            if (C_Widget* carrier = FindChild(WidgetTypes::Plain, page))
                carrier->caption.Assign(text);
    } else if (type == WidgetTypes::TextBox) {
        if (C_Widget* carrier = FindChild(WidgetTypes::Plain, WidgetParts::TextArea))
            carrier->caption.Assign(text);
    }
}

// Sets only the members listed here. Decals, children, colours, limits and opacity are left as
// they are, so a widget that was used before needs its own reset first.
void InitWidget(C_Widget* widget, const char* name, const C_Rect& rect, const C_Rect& clientRect)
{
    if (widget == nullptr)
        return;
    widget->name.Assign(name != nullptr ? name : "");
    widget->id = 0;
    widget->rect = rect;
    widget->clientRect = clientRect;
    widget->type = WidgetTypes::Plain;
    widget->part = WidgetParts::None;
    widget->raiseOnClick = 0;
    widget->flag1 = 1;
    widget->visible = 1;
    widget->selected = 0;
    widget->movable = 0;
    widget->resizable = 0;
}

void AddDocked(C_Widget* widget, C_Widget* form)
{
    if (widget == nullptr || form == nullptr)
        return;
    if (widget->docked == nullptr) {
        widget->docked = new (std::nothrow) C_Collection();
        if (widget->docked == nullptr)
            return;
    }
    // Appends without looking for the form, so docking it twice gives two entries.
    widget->docked->Insert(widget->docked->count, form);
}

void RemoveDocked(C_Widget* widget, C_Widget* form)
{
    if (widget == nullptr || widget->docked == nullptr)
        return;
    // Goes from the end down, so removing an entry cannot make the loop skip one it has yet to
    // test. With the form at 1 and 2 of three entries, 2 goes first, then 1, and 0 is tested last.
    // An empty list ends the loop at once.
    for (std::uint32_t i = widget->docked->count; i-- > 0;)
        if (widget->docked->At(i) == form)
            widget->docked->RemoveAt(i);
}
