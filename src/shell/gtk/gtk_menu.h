// The default menu bar on GTK: a GMenu model for the window's menu bar, with application actions
// and keyboard shortcuts.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <string>

#include "shell/default_menu.h"
#include "shell/gtk/glib_ptr.h"

namespace zelto::shell::gtk {

// The label as GTK shows it: mnemonic markers removed, underscores kept literal.
std::string gtk_menu_label(std::string_view stored_label);

// Ctrl for Command; full screen is F11, as on this platform.
std::string gtk_accelerator(const menu::Shortcut& shortcut, menu::Action action);

// Whether the page must see the shortcut first, as in a browser: editing commands are not
// application-wide accelerators (rich-text editors keep their own undo).
bool page_handles_shortcut(menu::Action action);

// Whether the action exists on this platform. There is no Services menu and no hiding of other
// applications here.
bool action_available(menu::Action action);

// Adds one action per menu item to `app` that calls `perform`, sets the shortcuts, and returns the
// menu bar model.
GObjectPtr<GMenu> install_menu_bar(GtkApplication* app, const menu::MenuBar& bar,
                                   std::function<void(menu::Action)> perform);

}  // namespace zelto::shell::gtk
