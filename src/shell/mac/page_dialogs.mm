#include "shell/mac/page_dialogs.h"

namespace zelto::shell::mac {
namespace {

NSAlert* page_alert(NSString* message) {
  NSAlert* alert = [[NSAlert alloc] init];
  alert.messageText = message;
  return alert;
}

}  // namespace

void show_alert(NSWindow* window, NSString* message, void (^done)(void)) {
  NSAlert* alert = page_alert(message);
  [alert addButtonWithTitle:@"OK"];
  [alert beginSheetModalForWindow:window
                completionHandler:^(NSModalResponse) {
                  done();
                }];
}

void show_confirm(NSWindow* window, NSString* message, void (^done)(BOOL confirmed)) {
  NSAlert* alert = page_alert(message);
  [alert addButtonWithTitle:@"OK"];
  [alert addButtonWithTitle:@"Cancel"];
  [alert beginSheetModalForWindow:window
                completionHandler:^(NSModalResponse response) {
                  done(response == NSAlertFirstButtonReturn);
                }];
}

void show_prompt(NSWindow* window, NSString* prompt, NSString* default_text,
                 void (^done)(NSString* text)) {
  NSAlert* alert = page_alert(prompt);
  [alert addButtonWithTitle:@"OK"];
  [alert addButtonWithTitle:@"Cancel"];
  NSTextField* field = [[NSTextField alloc] initWithFrame:NSMakeRect(0, 0, 300, 24)];
  field.stringValue = default_text != nil ? default_text : @"";
  alert.accessoryView = field;
  [alert beginSheetModalForWindow:window
                completionHandler:^(NSModalResponse response) {
                  done(response == NSAlertFirstButtonReturn ? field.stringValue : nil);
                }];
  [alert.window makeFirstResponder:field];
}

void show_open_panel(NSWindow* window, WKOpenPanelParameters* parameters,
                     void (^done)(NSArray<NSURL*>* files)) {
  NSOpenPanel* panel = [NSOpenPanel openPanel];
  panel.canChooseFiles = YES;
  panel.canChooseDirectories = parameters.allowsDirectories;
  panel.allowsMultipleSelection = parameters.allowsMultipleSelection;
  [panel beginSheetModalForWindow:window
                completionHandler:^(NSModalResponse response) {
                  done(response == NSModalResponseOK ? panel.URLs : nil);
                }];
}

}  // namespace zelto::shell::mac
