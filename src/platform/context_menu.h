// WebKit's own context menu: only the editing items stay (cut, copy, paste, select all, spelling),
// and only over editable text or a selection; elsewhere no menu is shown. A page that shows a
// menu of its own prevents WebKit's and is not affected.
#pragma once

#include <webkit2/webkit2.h>

namespace velmor::platform {

bool is_editing_action(WebKitContextMenuAction action);

// Trims the menu to its editing items; false when no menu should be shown at all.
bool keep_editing_items(WebKitContextMenu* menu, WebKitHitTestResult* hit);

} // namespace velmor::platform
