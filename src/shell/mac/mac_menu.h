// The default menu bar on AppKit: the portable menu model (shell/default_menu.h) as NSMenus with
// Command shortcuts and AppKit's standard actions, installed as the application's main menu.
#pragma once

#import <AppKit/AppKit.h>

#include "shell/default_menu.h"
#include "shell/result.h"

// The target of the About item: shows the standard About panel with the menu's about data. The
// item does not keep its target alive; whoever installs the menu keeps this.
@interface ZeltoAboutItemTarget : NSObject
- (instancetype)initWithAbout:(const zelto::shell::menu::AboutData&)about;
- (void)showAboutPanel:(id)sender;
@end

namespace zelto::shell::mac {

// Builds the menu bar from `bar` and installs it: the main menu, and the Services, Window and Help
// menus registered with the application so that macOS fills them. Every item sends its standard
// action to the first responder, except About, whose target is returned.
Result<ZeltoAboutItemTarget*> install_menu_bar(const menu::MenuBar& bar);

}  // namespace zelto::shell::mac
