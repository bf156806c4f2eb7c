// The application's icon, compiled into the program, on a window of its own.
#pragma once

typedef struct _GtkWindow GtkWindow;

namespace pw::shell {

// Leaves the window's icon as it is when the picture cannot be drawn.
void set_window_icon(GtkWindow* window);

}  // namespace pw::shell
