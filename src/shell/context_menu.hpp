// The web view's context menu without navigation: Back, Forward, Stop and Reload would leave
// or reload the front end, dropping a running queue and unsaved edits without a word.
#pragma once

typedef struct _WebKitContextMenu WebKitContextMenu;

namespace pw::shell {

// False when nothing but separators is left: the menu is then not shown at all.
bool remove_navigation_items(WebKitContextMenu* menu);

}  // namespace pw::shell
