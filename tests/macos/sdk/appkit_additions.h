// The AppKit and Foundation API that the macOS shell (src/shell/mac) uses and that GNUstep's
// headers, against which the shell is type-checked on Linux, do not declare. Included ahead of
// every file of the check (-include); never used on a Mac, where the SDK declares all of it.
//
// Written from Apple's public documentation, each declaration under the name of its
// documentation page (relative to https://developer.apple.com/documentation/). Names GNUstep
// declares under an older spelling are declared under the current one, with the documented value.
#pragma once

#import <AppKit/AppKit.h>

// os/availability.h: API_AVAILABLE(macos(version)), for the shell's own declarations that use API
// newer than macOS 11.0. The attribute is what the SDK makes of it; for a Linux target clang
// ignores it, so availability is not checked here.
#ifndef API_AVAILABLE
#define API_AVAILABLE(platform) ZELTO_API_AVAILABLE_##platform
#define ZELTO_API_AVAILABLE_macos(version) \
  __attribute__((availability(macos, introduced = version)))
#endif

NS_ASSUME_NONNULL_BEGIN

// --- Foundation ---

#if !GS_HAVE_NSURLSESSION
// foundation/urlsession/authchallengedisposition
typedef NS_ENUM(NSInteger, NSURLSessionAuthChallengeDisposition) {
  NSURLSessionAuthChallengeUseCredential = 0,
  NSURLSessionAuthChallengePerformDefaultHandling = 1,
  NSURLSessionAuthChallengeCancelAuthenticationChallenge = 2,
  NSURLSessionAuthChallengeRejectProtectionSpace = 3,
};
#endif

// foundation/urlerror/code
enum : NSInteger {
  // foundation/urlerror/code/internationalroamingoff
  NSURLErrorInternationalRoamingOff = -1018,
  // foundation/urlerror/code/datanotallowed
  NSURLErrorDataNotAllowed = -1020,
};

@interface NSHTTPURLResponse (ZeltoTypeCheck)
// foundation/httpurlresponse/value(forhttpheaderfield:)
- (nullable NSString*)valueForHTTPHeaderField:(NSString*)field;
@end

@interface NSUserActivity (ZeltoTypeCheck)
// foundation/nsuseractivity/activitytype
@property(readonly, copy) NSString* activityType;
// foundation/nsuseractivity/webpageurl
@property(nullable, copy) NSURL* webpageURL;
@end

// foundation/nsuseractivitytypebrowsingweb
extern NSString* const NSUserActivityTypeBrowsingWeb;

// --- AppKit ---

// appkit/nsuseractivityrestoring
@protocol NSUserActivityRestoring <NSObject>
// appkit/nsuseractivityrestoring/restoreuseractivitystate(_:)
- (void)restoreUserActivityState:(NSUserActivity*)userActivity;
@end

// appkit/nsevent/eventtype
enum : NSEventType {
  // appkit/nsevent/eventtype/keydown
  NSEventTypeKeyDown = 10,
  // appkit/nsevent/eventtype/applicationdefined
  NSEventTypeApplicationDefined = 15,
};

// appkit/nsevent/modifierflags-swift.struct
enum : NSEventModifierFlags {
  // appkit/nsevent/modifierflags-swift.struct/shift
  NSEventModifierFlagShift = 1UL << 17,
  // appkit/nsevent/modifierflags-swift.struct/control
  NSEventModifierFlagControl = 1UL << 18,
  // appkit/nsevent/modifierflags-swift.struct/option
  NSEventModifierFlagOption = 1UL << 19,
  // appkit/nsevent/modifierflags-swift.struct/command
  NSEventModifierFlagCommand = 1UL << 20,
  // appkit/nsevent/modifierflags-swift.struct/deviceindependentflagsmask
  NSEventModifierFlagDeviceIndependentFlagsMask = 0xffff0000UL,
};

// appkit/nsapplication/aboutpaneloptionkey
typedef NSString* NSAboutPanelOptionKey;
// appkit/nsapplication/aboutpaneloptionkey/applicationname
extern NSAboutPanelOptionKey const NSAboutPanelOptionApplicationName;
// appkit/nsapplication/aboutpaneloptionkey/applicationversion
extern NSAboutPanelOptionKey const NSAboutPanelOptionApplicationVersion;
// appkit/nsapplication/aboutpaneloptionkey/version
extern NSAboutPanelOptionKey const NSAboutPanelOptionVersion;
// appkit/nsapplication/aboutpaneloptionkey/credits
extern NSAboutPanelOptionKey const NSAboutPanelOptionCredits;

@interface NSApplication (ZeltoTypeCheck)
// appkit/nsapplication/setactivationpolicy(_:)
- (BOOL)setActivationPolicy:(NSApplicationActivationPolicy)activationPolicy;
// appkit/nsapplication/helpmenu
@property(nullable, strong) NSMenu* helpMenu;
@end

@interface NSWindow (ZeltoTypeCheck)
// appkit/nswindow/allowsautomaticwindowtabbing
@property(class) BOOL allowsAutomaticWindowTabbing;
// appkit/nswindow/togglefullscreen(_:)
- (void)toggleFullScreen:(nullable id)sender;
@end

// library/mac/documentation/Cocoa/Conceptual/UndoArchitecture/Articles/AppKitUndo.html: the first
// responder receives undo: and redo: from the Edit menu (informal action messages).
@interface NSResponder (ZeltoTypeCheck)
- (void)redo:(nullable id)sender;
@end

@interface NSWorkspace (ZeltoTypeCheck)
// appkit/nsworkspace/activatefileviewerselecting(_:)
- (void)activateFileViewerSelectingURLs:(NSArray<NSURL*>*)fileURLs;
@end

@interface NSAlert (ZeltoTypeCheck)
// appkit/nsalert/beginsheetmodal(for:completionhandler:)
- (void)beginSheetModalForWindow:(NSWindow*)sheetWindow
               completionHandler:(void (^_Nullable)(NSModalResponse returnCode))handler;
// appkit/nsalert/accessoryview
@property(nullable, strong) NSView* accessoryView;
@end

NS_ASSUME_NONNULL_END
