/*
 * Draws the compiled-in picture at up to 256 by 256 pixels and sets it on a window.
 */
#include "shell/window_icon.hpp"

#include <gtk/gtk.h>

extern "C" void panelwright_icons_register_resource(void);

namespace pw::shell {

void set_window_icon(GtkWindow* window) {
  // A static initialiser runs once, so later windows do not register the resource again.
  static const bool registered = (panelwright_icons_register_resource(), true);
  (void)registered;
  GdkPixbuf* icon =
      gdk_pixbuf_new_from_resource_at_scale("/app/panelwright/app.panelwright.png", 256, 256, TRUE, nullptr);
  if (icon == nullptr) return;
  gtk_window_set_icon(window, icon);
  g_object_unref(icon);
}

}  // namespace pw::shell
