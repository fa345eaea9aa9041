// Shortcuts that act on the page only when the page leaves the key alone.
#pragma once

#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include "shell/gtk/page_recovery.h"

namespace zelto::shell::gtk {

// Ctrl+Z (undo), Shift+Ctrl+Z (redo), Ctrl+P (print the page with the print dialog) and Ctrl+R
// (load the page again) for the web view in `window`. The page sees each key first: WebKit hands a
// key back to the window only when the page did not prevent its default, and these shortcuts listen
// only then. WebKit's own key bindings have no undo or redo for editable content, so without them
// the keys would do nothing. The window keeps what this installs; `view` and `recovery` must live
// as long as `window`.
void add_page_shortcuts(GtkWindow* window, WebKitWebView* view, PageRecovery& recovery);

}  // namespace zelto::shell::gtk
