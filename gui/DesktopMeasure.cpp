// Measuring text areas during the position pass and the open walk. A
// measure is a hit-test walk at (0, 0) with the area as the edit widget;
// walking the whole tree for each of a page's text boxes makes opening a
// page grow with the square of its widgets. Within one pass, after the
// pass's first full walk (which brings every API's viewport and clip and
// every widget's placed rectangle up to date), a measure walks the way from
// the page down to the area's box and then the box with all it holds, as
// the full walk takes them: the same APIs begun, the same widgets placed,
// the area's text command run, the box's bars placed as the fit shows
// them. What the full walk does elsewhere (placing the other widgets again,
// the hover at (0, 0)) one full walk at the end of the pass does. After a
// hook, or a reaction that showed a widget outside a measured box (or
// moved the area after its last measure), the next measure walks the whole
// tree again, since the full walk would begin and place what it shows.
#include "gui/Decal.h"
#include "gui/Desktop.h"
#include "gui/DesktopTree.h"
#include "gui/Widget.h"
#include "render/GraphicApi.h"

using namespace DesktopTree;

namespace {

// Whether the hit-test walk goes from the parent to the child.
bool WalkReaches(const C_Widget& parent, const C_Widget& child)
{
    if (parent.pageIndex == -1)
        return LinkedChildAt(&parent, child.indexInParent) == &child;
    if (ShownPage(&parent) == &child)
        return true;
    return !HidesContent(&parent) && LinkedChild(&parent, 0) == &child;
}

} // namespace

void C_Desktop::BeginMeasureBatch() { ++measureBatch_; }

void C_Desktop::EndMeasureBatch()
{
    if (--measureBatch_ > 0)
        return;
    const bool owed = pathWalked_;
    batchWalked_ = pathWalked_ = false;
    if (owed)
        HitTest(C_Vector2D(0, 0));
}

void C_Desktop::MeasureTextArea(C_Widget* textArea)
{
    if (textArea == nullptr)
        return;
    // The walk runs the area's text command only when the area is in a
    // tree; a lone area stays unmeasured.
    editWidget = textArea->parent != nullptr ? textArea : nullptr;
    if (editWidget != nullptr && MeasureAlongPath(textArea))
        return;
    HitTest(C_Vector2D(0, 0));
    if (measureBatch_ > 0 && api != nullptr && page != nullptr)
        batchWalked_ = true;
}

bool C_Desktop::MeasureAlongPath(C_Widget* area)
{
    // A viewport or clip set on the window's API is taken back by the first
    // end of frame of a child API, which only the full walk is sure to run.
    if (!measureAlongPath || measureBatch_ == 0 || !batchWalked_ || api == nullptr ||
        page == nullptr || api->viewport != nullptr || api->clip != nullptr)
        return false;
    // The widgets from the area's parent (the box whose bars the fit shows
    // and hides) up to the page, each reached by the walk.
    C_Widget* path[MaxTreeDepth];
    int count = 0;
    for (C_Widget* widget = area->parent; widget != page; widget = widget->parent) {
        if (widget == nullptr || count + 1 >= MaxTreeDepth)
            return false;
        path[count++] = widget;
    }
    path[count++] = page;
    for (int i = 1; i < count; ++i)
        if (path[i]->visible != 1 || path[i]->api == nullptr ||
            !WalkReaches(*path[i], *path[i - 1]))
            return false;
    // The way down to the box, then the box with all it holds as the full
    // walk takes it; the hit found there is the closing walk's to report.
    SpinLockGuard guard(walkLock);
    siblingScan_.Restart();
    api->BeginFrame();
    C_GraphicApi* begun[MaxTreeDepth];
    int begunCount = 0;
    C_GraphicApi* parentApi = api;
    const C_Vector2D point(0, 0);
    for (int i = count - 1; i >= 1; --i) {
        C_Widget* widget = path[i];
        WindowRect(siblingScan_, parentApi, *widget);
        widget->underMouse = 0;
        C_GraphicApi* own = widget->api;
        own->BeginFrame();
        begun[begunCount++] = own;
        parentApi = own;
    }
    C_Widget* const hovering = hovered;
    HitResult unused;
    HitWidget(parentApi, path[0], point, unused, count - 1);
    hovered = hovering;
    while (begunCount > 0)
        begun[--begunCount]->EndFrame();
    api->EndFrame();
    pathWalked_ = true;
    return true;
}
