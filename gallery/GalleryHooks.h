// The gallery's desktop hooks: what an application writes to react to its
// widgets. Clicks are counted into labels (the repeating button counts
// every auto-repeated click), the chosen option and the two scroll bars'
// values are shown in labels. They read and write Gallery.widgets.
#pragma once

struct DesktopHooks;

void InstallGalleryHooks(DesktopHooks& hooks);
