#include "shell/mac/page_shortcuts.h"

namespace {

// Command and nothing else of the modifiers that make a shortcut.
bool command_alone(NSEvent* event) {
  const NSEventModifierFlags flags =
      event.modifierFlags & NSEventModifierFlagDeviceIndependentFlagsMask;
  return (flags & (NSEventModifierFlagCommand | NSEventModifierFlagShift |
                   NSEventModifierFlagOption | NSEventModifierFlagControl)) ==
         NSEventModifierFlagCommand;
}

}  // namespace

@implementation ZeltoWindow

- (BOOL)performKeyEquivalent:(NSEvent*)event {
  if ([super performKeyEquivalent:event])
    return YES;
  if (event.type != NSEventTypeKeyDown || !command_alone(event))
    return NO;
  NSString* key = event.charactersIgnoringModifiers;
  if ([key isEqualToString:@"r"] && self.reloadPage != nil) {
    self.reloadPage();
    return YES;
  }
  if ([key isEqualToString:@"p"] && self.printPage != nil) {
    self.printPage();
    return YES;
  }
  return NO;
}

@end
