/*
 * Filters a WebKit context menu in place and reports whether anything is left to show. One pass
 * over the items sorts them into kept and dropped, with the stock action deciding for ordinary
 * items and the neighbours deciding for separators. The dropped items are removed only after that
 * pass.
 */
#include "platform/context_menu.h"

#include <vector>

namespace velmor::platform {

// Works as an allow-list: an action not named here, including the one WebKit reports for custom
// items, falls to the default and is dropped.
bool is_editing_action(WebKitContextMenuAction action) {
    switch (action) {
    case WEBKIT_CONTEXT_MENU_ACTION_CUT:
    case WEBKIT_CONTEXT_MENU_ACTION_COPY:
    case WEBKIT_CONTEXT_MENU_ACTION_PASTE:
    case WEBKIT_CONTEXT_MENU_ACTION_PASTE_AS_PLAIN_TEXT:
    case WEBKIT_CONTEXT_MENU_ACTION_DELETE:
    case WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL:
    case WEBKIT_CONTEXT_MENU_ACTION_SPELLING_GUESS:
    case WEBKIT_CONTEXT_MENU_ACTION_NO_GUESSES_FOUND:
    case WEBKIT_CONTEXT_MENU_ACTION_IGNORE_SPELLING:
    case WEBKIT_CONTEXT_MENU_ACTION_LEARN_SPELLING:
    case WEBKIT_CONTEXT_MENU_ACTION_IGNORE_GRAMMAR:
        return true;
    default:
        return false;
    }
}

bool keep_editing_items(WebKitContextMenu* menu, WebKitHitTestResult* hit) {
    const bool editing =
        webkit_hit_test_result_context_is_editable(hit) || webkit_hit_test_result_context_is_selection(hit);
    // Walks the items in order: a separator stays only between two kept items.
    std::vector<WebKitContextMenuItem*> drop;
    WebKitContextMenuItem* pending_separator = nullptr;
    bool kept_any = false;
    for (GList* node = webkit_context_menu_get_items(menu); node != nullptr; node = node->next) {
        auto* item = WEBKIT_CONTEXT_MENU_ITEM(node->data);
        if (webkit_context_menu_item_is_separator(item)) {
            // A separator with nothing kept before it, or directly after another waiting one, is
            // surplus. From Back, separator, Cut, separator, separator, Reload only Cut remains.
            if (pending_separator != nullptr || !kept_any) {
                drop.push_back(item);
            } else {
                pending_separator = item;
            }
            continue;
        }
        if (editing && is_editing_action(webkit_context_menu_item_get_stock_action(item))) {
            kept_any = true;
            // A kept item follows the waiting separator, so that separator now stays.
            pending_separator = nullptr;
        } else {
            drop.push_back(item);
        }
    }
    if (pending_separator != nullptr) {
        drop.push_back(pending_separator);
    }
    // Removing during the walk would change the list whose nodes the loop is following.
    for (WebKitContextMenuItem* item : drop) {
        webkit_context_menu_remove(menu, item);
    }
    return kept_any;
}

} // namespace velmor::platform
