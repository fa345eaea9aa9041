// The page's own dialogs: alert(), confirm(), prompt() and the file chooser of <input type=file>.
// WKWebView shows none of them by itself (an alert returns at once, a confirm answers false, a file
// input opens nothing); these show them as sheets of the window, as a browser does.
#pragma once

#import <AppKit/AppKit.h>
#import <WebKit/WebKit.h>

namespace zelto::shell::mac {

void show_alert(NSWindow* window, NSString* message, void (^done)(void));
void show_confirm(NSWindow* window, NSString* message, void (^done)(BOOL confirmed));
// `done` receives nil when the user cancels.
void show_prompt(NSWindow* window, NSString* prompt, NSString* default_text,
                 void (^done)(NSString* text));
// `done` receives nil when the user cancels.
void show_open_panel(NSWindow* window, WKOpenPanelParameters* parameters,
                     void (^done)(NSArray<NSURL*>* files));

}  // namespace zelto::shell::mac
