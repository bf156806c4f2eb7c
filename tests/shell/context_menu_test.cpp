// The view's context menu offers nothing that leaves or reloads the front end.
#include "shell/context_menu.hpp"

#include <vector>

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace pw::shell {
namespace {

// Builds real WebKit menus from lists of stock actions, passes them to remove_navigation_items,
// and reads back what is left so that it can be compared as a plain vector. A separator goes in as
// NO_ACTION and comes back out as NO_ACTION, so one action list can describe a whole menu. The
// function under test edits the menu in place, and its result says whether anything worth showing
// remains.
std::vector<WebKitContextMenuAction> actions_of(WebKitContextMenu* menu) {
  std::vector<WebKitContextMenuAction> actions;
  for (GList* item = webkit_context_menu_get_items(menu); item != nullptr; item = item->next) {
    actions.push_back(webkit_context_menu_item_get_stock_action(WEBKIT_CONTEXT_MENU_ITEM(item->data)));
  }
  return actions;
}

WebKitContextMenu* menu_of(const std::vector<WebKitContextMenuAction>& actions) {
  WebKitContextMenu* menu = webkit_context_menu_new();
  for (auto action : actions) {
    // New items start with a floating reference that the menu takes over, so they are not released
    // here.
    webkit_context_menu_append(menu, action == WEBKIT_CONTEXT_MENU_ACTION_NO_ACTION
                                         ? webkit_context_menu_item_new_separator()
                                         : webkit_context_menu_item_new_from_stock_action(action));
  }
  return menu;
}

TEST(ContextMenu, NavigationItemsAreRemovedAndAnEmptyMenuIsNotShown) {
  if (!gtk_init_check(nullptr, nullptr)) GTEST_SKIP() << "no display (run inside scripts/test-session)";
  constexpr auto separator = WEBKIT_CONTEXT_MENU_ACTION_NO_ACTION;

  WebKitContextMenu* page = menu_of({WEBKIT_CONTEXT_MENU_ACTION_GO_BACK, WEBKIT_CONTEXT_MENU_ACTION_GO_FORWARD,
                                     WEBKIT_CONTEXT_MENU_ACTION_STOP, WEBKIT_CONTEXT_MENU_ACTION_RELOAD});
  EXPECT_FALSE(remove_navigation_items(page));
  EXPECT_TRUE(actions_of(page).empty());

  WebKitContextMenu* text = menu_of({WEBKIT_CONTEXT_MENU_ACTION_COPY, separator, WEBKIT_CONTEXT_MENU_ACTION_RELOAD,
                                     WEBKIT_CONTEXT_MENU_ACTION_PASTE});
  EXPECT_TRUE(remove_navigation_items(text));
  EXPECT_EQ(actions_of(text),
            (std::vector{WEBKIT_CONTEXT_MENU_ACTION_COPY, separator, WEBKIT_CONTEXT_MENU_ACTION_PASTE}));

  // With GO_BACK gone only separators can be left, and those alone do not make a menu worth
  // showing.
  WebKitContextMenu* separators = menu_of({separator, WEBKIT_CONTEXT_MENU_ACTION_GO_BACK, separator});
  EXPECT_FALSE(remove_navigation_items(separators));

  g_object_unref(page);
  g_object_unref(text);
  g_object_unref(separators);
}

}  // namespace
}  // namespace pw::shell
