// The window of the web view, which acts on the keys the page itself left alone: Command-R loads
// the page again and Command-P prints it. Neither has a menu item (the menu bar is the standard
// one), and the page may use either key for itself.
//
// WKWebView sends every key to the page first. When the page does not handle a key, WebKit sends
// the event through the application once more; the window's performKeyEquivalent: then finds
// that the view (and the menu bar) have nothing to do with it, and acts.
#pragma once

#import <AppKit/AppKit.h>

@interface ZeltoWindow : NSWindow
// Set by the window's owner, cleared when it closes.
@property(nonatomic, copy) void (^reloadPage)(void);
@property(nonatomic, copy) void (^printPage)(void);
@end
