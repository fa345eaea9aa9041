// Shortcuts that act on the page only when the page leaves the key alone.
#pragma once

#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include "shell/gtk/page_recovery.h"
#include "shell/gtk/page_zoom_control.h"

namespace zelto::shell::gtk {

// Ctrl+Z (undo), Shift+Ctrl+Z (redo), Ctrl+P (print the page with the print dialog), Ctrl+R
// (load the page again), and the page zoom: Ctrl+plus or Ctrl+equal (larger), Ctrl+minus
// (smaller), Ctrl+0 (back to 100 %), the keypad's too, and Ctrl with the mouse wheel, for the web
// view in `window`.
//
// The page sees each key first: WebKit hands a key back to the window only when the page did not
// prevent its default, and these shortcuts listen only then. That is how browsers treat them too:
// a page with a zoomable canvas of its own (a map, a picture, a drawing) takes Ctrl+plus for
// itself. WebKit's own key bindings have no undo or redo for editable content, so without them
// the keys would do nothing. The window keeps what this installs; `view`, `recovery` and `zoom`
// must live as long as `window`.
void add_page_shortcuts(GtkWindow* window, WebKitWebView* view, PageRecovery& recovery,
                        PageZoomControl& zoom);

}  // namespace zelto::shell::gtk
