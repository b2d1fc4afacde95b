// WebKit's own context menu keeps only its editing items over editable text or a selection, with
// separators only between kept items, and shows nothing elsewhere.
#include "platform/context_menu.h"
#include "platform/gobject_ptr.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

namespace velmor::platform {
namespace {

using Actions = std::vector<WebKitContextMenuAction>;
// Lets one list of actions describe a whole menu, separators included, both for building it and
// for comparing it.
constexpr auto kSeparator = WEBKIT_CONTEXT_MENU_ACTION_NO_ACTION;

// A menu of stock items; NO_ACTION stands for a separator.
GObjectPtr<WebKitContextMenu> menu_of(const Actions& actions) {
    GObjectPtr<WebKitContextMenu> menu(webkit_context_menu_new());
    for (auto action : actions) {
        // New items start with a floating reference that the menu takes over when they are
        // appended, so nothing is released here.
        webkit_context_menu_append(menu.get(), action == kSeparator
                                                   ? webkit_context_menu_item_new_separator()
                                                   : webkit_context_menu_item_new_from_stock_action(action));
    }
    return menu;
}

Actions actions_of(WebKitContextMenu* menu) {
    Actions out;
    // The list belongs to the menu and is only walked, not freed.
    for (GList* node = webkit_context_menu_get_items(menu); node != nullptr; node = node->next) {
        auto* item = WEBKIT_CONTEXT_MENU_ITEM(node->data);
        out.push_back(webkit_context_menu_item_is_separator(item)
                          ? kSeparator
                          : webkit_context_menu_item_get_stock_action(item));
    }
    return out;
}

// A hit test result normally comes from WebKit with a click. Here it is built through its
// "context" property, a bit mask, so one result can state several things at once, such as document
// and selection.
GObjectPtr<WebKitHitTestResult> hit(guint context) {
    return GObjectPtr<WebKitHitTestResult>(
        WEBKIT_HIT_TEST_RESULT(g_object_new(WEBKIT_TYPE_HIT_TEST_RESULT, "context", context, nullptr)));
}

TEST(ContextMenuTest, OnlyEditingItemsOverEditableTextOrASelection) {
    // Without a display GTK cannot start, and the test ends here instead of failing somewhere
    // inside the menu code.
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
    const Actions browser{WEBKIT_CONTEXT_MENU_ACTION_GO_BACK,
                          WEBKIT_CONTEXT_MENU_ACTION_GO_FORWARD,
                          WEBKIT_CONTEXT_MENU_ACTION_STOP,
                          WEBKIT_CONTEXT_MENU_ACTION_RELOAD,
                          kSeparator,
                          WEBKIT_CONTEXT_MENU_ACTION_INSPECT_ELEMENT};
    // Five separators go in and two come out. Dropping "go back" leaves two in a row, which become
    // one before "cut". The one after "delete" stays, as "select all" follows it. The two around
    // "input methods" have no kept item behind them and go too.
    const Actions editable{WEBKIT_CONTEXT_MENU_ACTION_SPELLING_GUESS,
                           WEBKIT_CONTEXT_MENU_ACTION_IGNORE_SPELLING,
                           kSeparator,
                           WEBKIT_CONTEXT_MENU_ACTION_GO_BACK,
                           kSeparator,
                           WEBKIT_CONTEXT_MENU_ACTION_CUT,
                           WEBKIT_CONTEXT_MENU_ACTION_COPY,
                           WEBKIT_CONTEXT_MENU_ACTION_PASTE,
                           WEBKIT_CONTEXT_MENU_ACTION_DELETE,
                           kSeparator,
                           WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL,
                           kSeparator,
                           WEBKIT_CONTEXT_MENU_ACTION_INPUT_METHODS,
                           kSeparator,
                           WEBKIT_CONTEXT_MENU_ACTION_INSPECT_ELEMENT};
    // `shown` is the expected return value and `kept` the menu left afterwards. The selection case
    // adds its bit to the document bit, and its separator goes because the item after it does. The
    // last case shows that an editable field alone is not enough: with no editing item left there
    // is nothing to show.
    const struct {
        const char* what;
        Actions items;
        guint context;
        bool shown;
        Actions kept;
    } cases[] = {
        {"the page itself", browser, WEBKIT_HIT_TEST_RESULT_CONTEXT_DOCUMENT, false, {}},
        {"a link",
         {WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK, WEBKIT_CONTEXT_MENU_ACTION_COPY_LINK_TO_CLIPBOARD},
         WEBKIT_HIT_TEST_RESULT_CONTEXT_LINK,
         false,
         {}},
        {"a text field",
         editable,
         WEBKIT_HIT_TEST_RESULT_CONTEXT_EDITABLE,
         true,
         {WEBKIT_CONTEXT_MENU_ACTION_SPELLING_GUESS, WEBKIT_CONTEXT_MENU_ACTION_IGNORE_SPELLING, kSeparator,
          WEBKIT_CONTEXT_MENU_ACTION_CUT, WEBKIT_CONTEXT_MENU_ACTION_COPY, WEBKIT_CONTEXT_MENU_ACTION_PASTE,
          WEBKIT_CONTEXT_MENU_ACTION_DELETE, kSeparator, WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL}},
        {"a selection",
         {WEBKIT_CONTEXT_MENU_ACTION_COPY, kSeparator, WEBKIT_CONTEXT_MENU_ACTION_INSPECT_ELEMENT},
         WEBKIT_HIT_TEST_RESULT_CONTEXT_DOCUMENT | WEBKIT_HIT_TEST_RESULT_CONTEXT_SELECTION,
         true,
         {WEBKIT_CONTEXT_MENU_ACTION_COPY}},
        {"an editable field with no editing item",
         {WEBKIT_CONTEXT_MENU_ACTION_INSPECT_ELEMENT},
         WEBKIT_HIT_TEST_RESULT_CONTEXT_EDITABLE,
         false,
         {}},
    };
    for (const auto& c : cases) {
        auto menu = menu_of(c.items);
        auto result = hit(c.context);
        // The call edits the menu in place, so each case builds a fresh one.
        EXPECT_EQ(keep_editing_items(menu.get(), result.get()), c.shown) << c.what;
        // For a menu that is not shown the remaining items do not matter, so they are not
        // compared.
        if (c.shown) {
            EXPECT_EQ(actions_of(menu.get()), c.kept) << c.what;
        }
    }
}

} // namespace
} // namespace velmor::platform
