#include "shell/mac/mac_menu.h"

#include <variant>

#include "shell/about_panel.h"
#include "shell/mac/cocoa_text.h"

namespace zelto::shell::mac {
namespace {

// The About panel has no named key for the rights line: its documentation names the key
// "Copyright".
NSString* const kCopyrightOption = @"Copyright";

NSAboutPanelOptionKey option_key(AboutPanelOption option) {
  switch (option) {
    case AboutPanelOption::application_name:
      return NSAboutPanelOptionApplicationName;
    case AboutPanelOption::application_version:
      return NSAboutPanelOptionApplicationVersion;
    case AboutPanelOption::version:
      return NSAboutPanelOptionVersion;
    case AboutPanelOption::copyright:
      return kCopyrightOption;
    case AboutPanelOption::credits:
      return NSAboutPanelOptionCredits;
  }
  return kCopyrightOption;
}

NSDictionary<NSAboutPanelOptionKey, id>* about_panel_dictionary(const menu::AboutData& about) {
  NSMutableDictionary<NSAboutPanelOptionKey, id>* options = [NSMutableDictionary dictionary];
  for (const AboutPanelEntry& entry : about_panel_options(about)) {
    NSString* text = to_ns(entry.value);
    // Credits are rich text to the panel; the others are strings.
    id value = entry.option == AboutPanelOption::credits
                   ? static_cast<id>([[NSAttributedString alloc] initWithString:text])
                   : static_cast<id>(text);
    options[option_key(entry.option)] = value;
  }
  return options;
}

// The standard action of each item, sent with no fixed target so that the first responder takes
// it: the web view for editing, the key window for closing, minimizing, zooming and full screen,
// the application for hiding and quitting.
SEL standard_action(menu::Action action) {
  switch (action) {
    case menu::Action::about:
      return @selector(showAboutPanel:);
    case menu::Action::services:
      return nullptr;  // a submenu that macOS fills
    case menu::Action::hide:
      return @selector(hide:);
    case menu::Action::hide_others:
      return @selector(hideOtherApplications:);
    case menu::Action::quit:
      return @selector(terminate:);
    case menu::Action::close_window:
      return @selector(performClose:);
    case menu::Action::undo:
      return @selector(undo:);
    case menu::Action::redo:
      return @selector(redo:);
    case menu::Action::cut:
      return @selector(cut:);
    case menu::Action::copy:
      return @selector(copy:);
    case menu::Action::paste:
      return @selector(paste:);
    case menu::Action::select_all:
      return @selector(selectAll:);
    case menu::Action::toggle_full_screen:
      return @selector(toggleFullScreen:);
    case menu::Action::minimize:
      return @selector(performMiniaturize:);
    case menu::Action::zoom:
      return @selector(performZoom:);
  }
  return nullptr;
}

NSEventModifierFlags modifier_flags(const menu::Shortcut& shortcut) {
  NSEventModifierFlags flags = 0;
  if (shortcut.command)
    flags |= NSEventModifierFlagCommand;
  if (shortcut.shift)
    flags |= NSEventModifierFlagShift;
  if (shortcut.option)
    flags |= NSEventModifierFlagOption;
  if (shortcut.control)
    flags |= NSEventModifierFlagControl;
  return flags;
}

NSMenuItem* menu_item(const menu::Item& item, ZeltoAboutItemTarget* about_target) {
  const std::string key = item.shortcut ? std::string(1, item.shortcut->key) : std::string();
  // On macOS the mnemonic markers are dropped: "&&" becomes "&", a single "&" disappears.
  NSMenuItem* made =
      [[NSMenuItem alloc] initWithTitle:to_ns(menu::strip_mnemonics(item.stored_label))
                                 action:standard_action(item.action)
                          keyEquivalent:to_ns(key)];
  if (made == nil)
    return nil;
  if (item.shortcut)
    made.keyEquivalentModifierMask = modifier_flags(*item.shortcut);
  if (item.action == menu::Action::about)
    made.target = about_target;
  if (item.action == menu::Action::services) {
    NSMenu* services = [[NSMenu alloc] initWithTitle:made.title];
    if (services == nil)
      return nil;
    made.submenu = services;
    NSApp.servicesMenu = services;
  }
  return made;
}

}  // namespace

Result<ZeltoAboutItemTarget*> install_menu_bar(const menu::MenuBar& bar) {
  ZeltoAboutItemTarget* about_target = [[ZeltoAboutItemTarget alloc] initWithAbout:bar.about];
  NSMenu* main_menu = [[NSMenu alloc] initWithTitle:@""];
  if (about_target == nil || main_menu == nil)
    return fail("cannot create the menu bar");

  for (const menu::Submenu& submenu : bar.submenus) {
    NSString* title = to_ns(menu::strip_mnemonics(submenu.title));
    NSMenu* made = [[NSMenu alloc] initWithTitle:title];
    NSMenuItem* holder = [[NSMenuItem alloc] initWithTitle:title action:nullptr keyEquivalent:@""];
    if (made == nil || holder == nil)
      return fail("cannot create the menu " + submenu.title);
    for (const menu::Entry& entry : submenu.entries) {
      if (std::holds_alternative<menu::Separator>(entry)) {
        [made addItem:[NSMenuItem separatorItem]];
        continue;
      }
      const auto& item = std::get<menu::Item>(entry);
      NSMenuItem* added = menu_item(item, about_target);
      if (added == nil)
        return fail("cannot create the menu item " + item.stored_label);
      [made addItem:added];
    }
    holder.submenu = made;
    [main_menu addItem:holder];
    // macOS lists the windows in the Window menu and puts its search field into the Help menu.
    if (submenu.role == menu::Role::window)
      NSApp.windowsMenu = made;
    if (submenu.role == menu::Role::help)
      NSApp.helpMenu = made;
  }
  NSApp.mainMenu = main_menu;
  return about_target;
}

}  // namespace zelto::shell::mac

@implementation ZeltoAboutItemTarget {
  NSDictionary<NSAboutPanelOptionKey, id>* _options;
}

- (instancetype)initWithAbout:(const zelto::shell::menu::AboutData&)about {
  self = [super init];
  if (self != nil)
    _options = zelto::shell::mac::about_panel_dictionary(about);
  return self;
}

- (void)showAboutPanel:(id)sender {
  (void)sender;
  [NSApp orderFrontStandardAboutPanelWithOptions:_options];
}

@end
