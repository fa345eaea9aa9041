// AppKit behaviours the shell works around, each with its reason. None of them is a bug with an
// end in sight: they are documented behaviours that do not fit a one-window application built in
// code, so there is nothing to delete them for.
#pragma once

#import <AppKit/AppKit.h>

namespace zelto::shell::mac {

// Ends -[NSApplication run] now. -stop: takes effect only once the event being handled is done;
// called from anything that is not an event (a WebKit delegate callback, a timer, a block), the
// loop would go on sleeping until the next event arrives, so an application-defined event is
// posted to wake it ("Stopping the run loop", NSApplication's stop: documentation).
void stop_event_loop();

// A window made in code releases itself when closed unless told otherwise, a release that ARC does
// not know of: the shell's own strong reference keeps it instead.
void keep_window_after_close(NSWindow* window);

// macOS adds window-tab items (Show Tab Bar, Show All Tabs, Merge All Windows) to the View and
// Window menus of every application whose windows allow tabbing. The application has one window
// and its menu bar has exactly the default menu's items. Called once, before the first window.
void disallow_window_tabs();

}  // namespace zelto::shell::mac
