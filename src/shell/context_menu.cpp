/*
 * Filters a WebKit context menu in place by the stock action of each item rather than its label,
 * then reports whether anything but separators remains.
 */
#include "shell/context_menu.hpp"

#include <webkit2/webkit2.h>

namespace pw::shell {
namespace {

bool navigates(WebKitContextMenuAction action) {
  switch (action) {
    case WEBKIT_CONTEXT_MENU_ACTION_GO_BACK:
    case WEBKIT_CONTEXT_MENU_ACTION_GO_FORWARD:
    case WEBKIT_CONTEXT_MENU_ACTION_STOP:
    case WEBKIT_CONTEXT_MENU_ACTION_RELOAD: return true;
    default: return false;
  }
}

}  // namespace

bool remove_navigation_items(WebKitContextMenu* menu) {
  // Collected first: removing an item while walking the list would free the link in hand.
  GList* doomed = nullptr;
  for (GList* item = webkit_context_menu_get_items(menu); item != nullptr; item = item->next) {
    auto* entry = WEBKIT_CONTEXT_MENU_ITEM(item->data);
    if (navigates(webkit_context_menu_item_get_stock_action(entry))) doomed = g_list_prepend(doomed, entry);
  }
  for (GList* item = doomed; item != nullptr; item = item->next) {
    webkit_context_menu_remove(menu, WEBKIT_CONTEXT_MENU_ITEM(item->data));
  }
  // Frees the links alone: the list only borrowed its entries from the menu.
  g_list_free(doomed);
  // The list is fetched again because the removals changed it. Back, Reload and a separator end as
  // one separator and give false.
  for (GList* item = webkit_context_menu_get_items(menu); item != nullptr; item = item->next) {
    if (!webkit_context_menu_item_is_separator(WEBKIT_CONTEXT_MENU_ITEM(item->data))) return true;
  }
  return false;
}

}  // namespace pw::shell
