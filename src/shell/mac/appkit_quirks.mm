#include "shell/mac/appkit_quirks.h"

namespace zelto::shell::mac {

void stop_event_loop() {
  [NSApp stop:nil];
  NSEvent* wake = [NSEvent otherEventWithType:NSEventTypeApplicationDefined
                                     location:NSZeroPoint
                                modifierFlags:0
                                    timestamp:0
                                 windowNumber:0
                                      context:nil
                                      subtype:0
                                        data1:0
                                        data2:0];
  [NSApp postEvent:wake atStart:YES];
}

void keep_window_after_close(NSWindow* window) {
  window.releasedWhenClosed = NO;
}

void disallow_window_tabs() {
  NSWindow.allowsAutomaticWindowTabbing = NO;
}

}  // namespace zelto::shell::mac
