// Declarations of the WebKit API that the macOS shell (src/shell/mac) uses, for its type check on
// Linux (tests/macos). Never used on a Mac, where the SDK's own WebKit headers are.
//
// Written from Apple's public documentation, one declaration per documented symbol, each under
// the name of its documentation page (relative to https://developer.apple.com/documentation/).
// Only what the shell uses is declared; a selector, type or method not declared here fails the
// check, as it would fail on a Mac if it were not in the SDK. Availability is noted with
// ZELTO_MACOS, which names the macOS version but cannot be checked for a Linux target.
//
// Rectangles are NSRect where the SDK writes CGRect: on macOS the two are the same type, and
// GNUstep, whose AppKit headers the check uses, has no CGRect.
#pragma once

#import <AppKit/AppKit.h>

// The version is given bare, as in ZELTO_MACOS(11.3). It goes before an @interface or @protocol,
// but after a method, property or enumerator name. A member newer than its class carries its own.
#define ZELTO_MACOS(version) __attribute__((availability(macos, introduced = version)))

// From here to the closing macro, a plain object or block pointer counts as never nil. A value
// that can be nil has to be marked nullable, or the check would let callers skip the nil test.
NS_ASSUME_NONNULL_BEGIN

@class WKContentWorld;
@class WKDownload;
@class WKFrameInfo;
@class WKNavigation;
@class WKNavigationAction;
@class WKNavigationResponse;
@class WKOpenPanelParameters;
@class WKPreferences;
@class WKScriptMessage;
@class WKSecurityOrigin;
@class WKUserContentController;
// Frames, script messages and downloads all have a property of this class, while its interface
// comes last because it names the two delegate protocols before it.
@class WKWebView;
@class WKWebViewConfiguration;
@class WKWebsiteDataStore;
@class WKWindowFeatures;
// WKDownload names this protocol in its delegate property before the protocol is defined. The
// other protocols are defined ahead of the classes that use them and need no such line.
@protocol WKDownloadDelegate;

// webkit/wkerrordomain
extern NSString* const WKErrorDomain ZELTO_MACOS(10.10);

// webkit/wkerror/code
typedef NS_ENUM(NSInteger, WKErrorCode) {
  // The rest count on from 1, up to 5 for an unsupported result type. A code means this only
  // together with WKErrorDomain; other domains use the same numbers for other errors.
  WKErrorUnknown = 1,
  WKErrorWebContentProcessTerminated,
  WKErrorWebViewInvalidated,
  WKErrorJavaScriptExceptionOccurred,
  WKErrorJavaScriptResultTypeIsUnsupported,
} ZELTO_MACOS(10.10);

// webkit/wknavigationtype
typedef NS_ENUM(NSInteger, WKNavigationType) {
  // Counts from 0 to 4, then Other is set to -1, so the type has to be signed. A zeroed variable
  // reads as an activated link, not as Other.
  WKNavigationTypeLinkActivated,
  WKNavigationTypeFormSubmitted,
  WKNavigationTypeBackForward,
  WKNavigationTypeReload,
  WKNavigationTypeFormResubmitted,
  WKNavigationTypeOther = -1,
} ZELTO_MACOS(10.10);

// webkit/wknavigationactionpolicy
typedef NS_ENUM(NSInteger, WKNavigationActionPolicy) {
  // Cancel is 0, Allow 1 and Download 2. The availability mark has to stand between the
  // enumerator's name and its "=".
  WKNavigationActionPolicyCancel,
  WKNavigationActionPolicyAllow,
  // webkit/wknavigationactionpolicy/download
  WKNavigationActionPolicyDownload ZELTO_MACOS(11.3) = WKNavigationActionPolicyAllow + 1,
} ZELTO_MACOS(10.10);

// webkit/wknavigationresponsepolicy
typedef NS_ENUM(NSInteger, WKNavigationResponsePolicy) {
  // The numbers match those of the action policy, but the types are separate: the handler that
  // answers for a response takes this one. A navigation can thus be allowed as an action and still
  // be turned into a download once its response is known.
  WKNavigationResponsePolicyCancel,
  WKNavigationResponsePolicyAllow,
  // webkit/wknavigationresponsepolicy/download
  WKNavigationResponsePolicyDownload ZELTO_MACOS(11.3) = WKNavigationResponsePolicyAllow + 1,
} ZELTO_MACOS(10.10);

// webkit/wksecurityorigin
ZELTO_MACOS(10.11)
@interface WKSecurityOrigin : NSObject
- (instancetype)init NS_UNAVAILABLE;
// webkit/wksecurityorigin/protocol
@property(nonatomic, readonly, copy) NSString* protocol;
// webkit/wksecurityorigin/host
@property(nonatomic, readonly, copy) NSString* host;
// webkit/wksecurityorigin/port: 0 when the origin has its scheme's default port.
@property(nonatomic, readonly) NSInteger port;
// Code that writes an origin out must leave the port off when it is 0: port 8443 becomes ":8443",
// but 0 must not become ":0". The class cannot be made with init; origins come from a frame's
// securityOrigin.
@end

// webkit/wkframeinfo
ZELTO_MACOS(10.10)
@interface WKFrameInfo : NSObject <NSCopying>
// webkit/wkframeinfo/ismainframe
@property(nonatomic, readonly, getter=isMainFrame) BOOL mainFrame;
// webkit/wkframeinfo/request
@property(nonatomic, readonly, copy) NSURLRequest* request;
// webkit/wkframeinfo/securityorigin
@property(nonatomic, readonly) WKSecurityOrigin* securityOrigin ZELTO_MACOS(10.11);
// webkit/wkframeinfo/webview
@property(nonatomic, readonly, weak, nullable) WKWebView* webView ZELTO_MACOS(11.0);
// The web view is held weakly and may be gone by the time it is read, so read it once into a
// strong variable and test that. The main-frame property is read as frame.mainFrame or [frame
// isMainFrame].
@end

// webkit/wknavigation
ZELTO_MACOS(10.10)
@interface WKNavigation : NSObject
@end

// webkit/wknavigationaction
ZELTO_MACOS(10.10)
@interface WKNavigationAction : NSObject
// webkit/wknavigationaction/sourceframe
@property(nonatomic, readonly, copy) WKFrameInfo* sourceFrame;
// webkit/wknavigationaction/targetframe
@property(nullable, nonatomic, readonly, copy) WKFrameInfo* targetFrame;
// webkit/wknavigationaction/navigationtype
@property(nonatomic, readonly) WKNavigationType navigationType;
// webkit/wknavigationaction/request
@property(nonatomic, readonly, copy) NSURLRequest* request;
// webkit/wknavigationaction/shouldperformdownload
@property(nonatomic, readonly) BOOL shouldPerformDownload ZELTO_MACOS(11.3);
// The target frame is nil when the navigation asks for a new window. Asking nil whether it is the
// main frame answers NO, just as a subframe does, so test for nil first to tell the two apart.
// shouldPerformDownload needs a newer system than the class itself.
@end

// webkit/wknavigationresponse
ZELTO_MACOS(10.10)
@interface WKNavigationResponse : NSObject
// webkit/wknavigationresponse/isformainframe
@property(nonatomic, readonly, getter=isForMainFrame) BOOL forMainFrame;
// webkit/wknavigationresponse/response
@property(nonatomic, readonly, copy) NSURLResponse* response;
// webkit/wknavigationresponse/canshowmimetype
@property(nonatomic, readonly) BOOL canShowMIMEType;
// The response is declared as the general NSURLResponse. A status code or header field exists only
// on NSHTTPURLResponse, so its class has to be tested before a cast; a file: load, for one, has
// neither.
@end

// webkit/wkwindowfeatures
ZELTO_MACOS(10.10)
@interface WKWindowFeatures : NSObject
// webkit/wkwindowfeatures/x
@property(nullable, nonatomic, readonly) NSNumber* x;
// webkit/wkwindowfeatures/y
@property(nullable, nonatomic, readonly) NSNumber* y;
// webkit/wkwindowfeatures/width
@property(nullable, nonatomic, readonly) NSNumber* width;
// webkit/wkwindowfeatures/height
@property(nullable, nonatomic, readonly) NSNumber* height;
// Numbers are objects here so that a page that gave no value (nil) differs from one that gave 0.
// Sending doubleValue to nil also yields 0, which loses that difference unless nil is tested
// first.
@end

// webkit/wkopenpanelparameters
ZELTO_MACOS(10.12)
@interface WKOpenPanelParameters : NSObject
// webkit/wkopenpanelparameters/allowsdirectories
@property(nonatomic, readonly) BOOL allowsDirectories ZELTO_MACOS(10.13.4);
// webkit/wkopenpanelparameters/allowsmultipleselection
@property(nonatomic, readonly) BOOL allowsMultipleSelection;
// Both flags are limits the page sets on the file panel, and correspond to NSOpenPanel's
// canChooseDirectories and allowsMultipleSelection. The one for directories came later than the
// class, so it has a version of its own.
@end

// webkit/wkcontentworld
ZELTO_MACOS(11.0)
@interface WKContentWorld : NSObject
// webkit/wkcontentworld/page
@property(class, nonatomic, readonly) WKContentWorld* pageWorld;
// A class property, read as WKContentWorld.pageWorld without an instance. It is the world in which
// the page's own scripts run, so a message handler added there can be called by them.
@end

// webkit/wkscriptmessage
ZELTO_MACOS(10.10)
@interface WKScriptMessage : NSObject
// webkit/wkscriptmessage/body
@property(nonatomic, readonly, copy) id body;
// webkit/wkscriptmessage/webview
@property(nullable, nonatomic, readonly, weak) WKWebView* webView;
// webkit/wkscriptmessage/frameinfo
@property(nonatomic, readonly, copy) WKFrameInfo* frameInfo;
// webkit/wkscriptmessage/name
@property(nonatomic, readonly, copy) NSString* name;
// The body's type depends on what the script posted: a string, number, date, array, dictionary or
// null. Check its class before using it. Any frame that can reach the handler may post, so a
// decision about who is asking belongs to frameInfo, not to the web view's URL.
@end

// webkit/wkscriptmessagehandlerwithreply
ZELTO_MACOS(11.0)
@protocol WKScriptMessageHandlerWithReply <NSObject>
// webkit/wkscriptmessagehandlerwithreply/usercontentcontroller(_:didreceive:replyhandler:)
- (void)userContentController:(WKUserContentController*)userContentController
      didReceiveScriptMessage:(WKScriptMessage*)message
                 replyHandler:
                     (void (^)(id _Nullable reply, NSString* _Nullable errorMessage))replyHandler;
// The reply handler settles the promise the page got when it posted: a non-nil error message
// rejects it, otherwise the reply resolves it. It may be called after the method returns, but it
// has to be called once, or the page waits in vain.
@end

// webkit/wkusercontentcontroller
ZELTO_MACOS(10.10)
@interface WKUserContentController : NSObject
// webkit/wkusercontentcontroller/addscriptmessagehandler(_:contentworld:name:)
- (void)addScriptMessageHandlerWithReply:
            (id<WKScriptMessageHandlerWithReply>)scriptMessageHandlerWithReply
                            contentWorld:(WKContentWorld*)contentWorld
                                    name:(NSString*)name ZELTO_MACOS(11.0);
// webkit/wkusercontentcontroller/removescriptmessagehandler(forname:contentworld:)
- (void)removeScriptMessageHandlerForName:(NSString*)name
                             contentWorld:(WKContentWorld*)contentWorld ZELTO_MACOS(11.0);
// A handler is known by its name and world together, so removal needs the same pair as the
// addition. Adding a second one under a pair in use raises an exception. The controller keeps its
// handlers alive, so a handler that owns the web view forms a cycle until it is removed.
@end

// webkit/wkwebsitedatastore
ZELTO_MACOS(10.11)
@interface WKWebsiteDataStore : NSObject
// webkit/wkwebsitedatastore/default()
+ (WKWebsiteDataStore*)defaultDataStore;
// This store is shared and kept on disk: web views configured with it see the same cookies and
// site data, also after a restart.
@end

// webkit/wkpreferences
ZELTO_MACOS(10.10)
@interface WKPreferences : NSObject
// webkit/wkpreferences/javascriptcanopenwindowsautomatically
@property(nonatomic) BOOL javaScriptCanOpenWindowsAutomatically;
// Governs windows a script opens without a user's action. Those that pass still go through the UI
// delegate, which can refuse them by returning nil.
@end

// webkit/wkwebviewconfiguration
ZELTO_MACOS(10.10)
@interface WKWebViewConfiguration : NSObject <NSCopying>
// webkit/wkwebviewconfiguration/websitedatastore
@property(nonatomic, strong) WKWebsiteDataStore* websiteDataStore ZELTO_MACOS(10.11);
// webkit/wkwebviewconfiguration/usercontentcontroller
@property(nonatomic, strong) WKUserContentController* userContentController;
// webkit/wkwebviewconfiguration/preferences
@property(nonatomic, strong) WKPreferences* preferences;
// A web view copies its configuration when it is made, so the properties have to be set before
// that. The copy still refers to the same user content controller, which is why message handlers
// can be added afterwards.
@end

// webkit/wkdownload
ZELTO_MACOS(11.3)
@interface WKDownload : NSObject
// webkit/wkdownload/originalrequest
@property(nonatomic, readonly, nullable) NSURLRequest* originalRequest;
// webkit/wkdownload/webview
@property(nonatomic, readonly, weak, nullable) WKWebView* webView;
// webkit/wkdownload/delegate
@property(nonatomic, weak, nullable) id<WKDownloadDelegate> delegate;
// webkit/wkdownload/cancel(_:)
- (void)cancel:(void (^_Nullable)(NSData* _Nullable resumeData))completionHandler;
// The delegate is weak, so the shell has to keep it alive for as long as the download runs. It is
// set when a navigation becomes a download, before the destination is asked for. Both the block
// given to cancel: and the resume data passed to it can be nil.
@end

// webkit/wkdownloaddelegate
ZELTO_MACOS(11.3)
@protocol WKDownloadDelegate <NSObject>
@required
// webkit/wkdownloaddelegate/download(_:decidedestinationusing:suggestedfilename:completionhandler:)
- (void)download:(WKDownload*)download
    decideDestinationUsingResponse:(NSURLResponse*)response
                 suggestedFilename:(NSString*)suggestedFilename
                 completionHandler:(void (^)(NSURL* _Nullable destination))completionHandler;
// The destination method above must be implemented, as a download cannot proceed without an
// answer. Answering nil cancels it; otherwise the answer is a file URL at which nothing exists
// yet, inside a folder that does.
@optional
// webkit/wkdownloaddelegate/downloaddidfinish(_:)
- (void)downloadDidFinish:(WKDownload*)download;
// webkit/wkdownloaddelegate/download(_:didfailwitherror:resumedata:)
- (void)download:(WKDownload*)download
    didFailWithError:(NSError*)error
          resumeData:(nullable NSData*)resumeData;
// A download ends in one of these two calls, so cleanup has to cover both. Nil resume data means
// it can only be started afresh.
@end

// webkit/wknavigationdelegate
ZELTO_MACOS(10.10)
@protocol WKNavigationDelegate <NSObject>
@optional
// webkit/wknavigationdelegate/webview(_:decidepolicyfor:decisionhandler:), for an action
- (void)webView:(WKWebView*)webView
    decidePolicyForNavigationAction:(WKNavigationAction*)navigationAction
                    decisionHandler:(void (^)(WKNavigationActionPolicy))decisionHandler;
// webkit/wknavigationdelegate/webview(_:decidepolicyfor:decisionhandler:), for a response
- (void)webView:(WKWebView*)webView
    decidePolicyForNavigationResponse:(WKNavigationResponse*)navigationResponse
                      decisionHandler:(void (^)(WKNavigationResponsePolicy))decisionHandler;
// webkit/wknavigationdelegate/webview(_:didfailprovisionalnavigation:witherror:)
- (void)webView:(WKWebView*)webView
    didFailProvisionalNavigation:(null_unspecified WKNavigation*)navigation
                       withError:(NSError*)error;
// webkit/wknavigationdelegate/webview(_:didcommit:)
- (void)webView:(WKWebView*)webView didCommitNavigation:(null_unspecified WKNavigation*)navigation;
// webkit/wknavigationdelegate/webview(_:didfinish:)
- (void)webView:(WKWebView*)webView didFinishNavigation:(null_unspecified WKNavigation*)navigation;
// webkit/wknavigationdelegate/webview(_:didfail:witherror:)
- (void)webView:(WKWebView*)webView
    didFailNavigation:(null_unspecified WKNavigation*)navigation
            withError:(NSError*)error;
// webkit/wknavigationdelegate/webview(_:didreceive:completionhandler:)
- (void)webView:(WKWebView*)webView
    didReceiveAuthenticationChallenge:(NSURLAuthenticationChallenge*)challenge
                    completionHandler:
                        (void (^)(NSURLSessionAuthChallengeDisposition disposition,
                                  NSURLCredential* _Nullable credential))completionHandler;
// webkit/wknavigationdelegate/webviewwebcontentprocessdidterminate(_:)
- (void)webViewWebContentProcessDidTerminate:(WKWebView*)webView ZELTO_MACOS(10.11);
// webkit/wknavigationdelegate/webview(_:navigationaction:didbecome:)
- (void)webView:(WKWebView*)webView
     navigationAction:(WKNavigationAction*)navigationAction
    didBecomeDownload:(WKDownload*)download ZELTO_MACOS(11.3);
// webkit/wknavigationdelegate/webview(_:navigationresponse:didbecome:)
- (void)webView:(WKWebView*)webView
    navigationResponse:(WKNavigationResponse*)navigationResponse
     didBecomeDownload:(WKDownload*)download ZELTO_MACOS(11.3);
// A load normally passes the action policy, the response policy, commit and finish. A failure
// before the commit arrives at the provisional method and one after it at the other, so a shell
// that reports errors needs both. Choosing Download leads to a didBecomeDownload call instead of a
// commit. Each decision or completion handler has to be called exactly once, even on an early
// return; WebKit raises an exception for one that is dropped. The navigation argument can be nil
// without a compiler warning.
@end

// webkit/wkuidelegate
ZELTO_MACOS(10.10)
@protocol WKUIDelegate <NSObject>
@optional
// webkit/wkuidelegate/webview(_:createwebviewwith:for:windowfeatures:)
- (nullable WKWebView*)webView:(WKWebView*)webView
    createWebViewWithConfiguration:(WKWebViewConfiguration*)configuration
               forNavigationAction:(WKNavigationAction*)navigationAction
                    windowFeatures:(WKWindowFeatures*)windowFeatures;
// webkit/wkuidelegate/webview(_:runjavascriptalertpanelwithmessage:initiatedbyframe:completionhandler:)
- (void)webView:(WKWebView*)webView
    runJavaScriptAlertPanelWithMessage:(NSString*)message
                      initiatedByFrame:(WKFrameInfo*)frame
                     completionHandler:(void (^)(void))completionHandler;
// webkit/wkuidelegate/webview(_:runjavascriptconfirmpanelwithmessage:initiatedbyframe:completionhandler:)
- (void)webView:(WKWebView*)webView
    runJavaScriptConfirmPanelWithMessage:(NSString*)message
                        initiatedByFrame:(WKFrameInfo*)frame
                       completionHandler:(void (^)(BOOL result))completionHandler;
// webkit/wkuidelegate/webview(_:runjavascripttextinputpanelwithprompt:defaulttext:initiatedbyframe:completionhandler:)
- (void)webView:(WKWebView*)webView
    runJavaScriptTextInputPanelWithPrompt:(NSString*)prompt
                              defaultText:(nullable NSString*)defaultText
                         initiatedByFrame:(WKFrameInfo*)frame
                        completionHandler:(void (^)(NSString* _Nullable result))completionHandler;
// webkit/wkuidelegate/webview(_:runopenpanelwith:initiatedbyframe:completionhandler:)
- (void)webView:(WKWebView*)webView
    runOpenPanelWithParameters:(WKOpenPanelParameters*)parameters
              initiatedByFrame:(WKFrameInfo*)frame
             completionHandler:(void (^)(NSArray<NSURL*>* _Nullable URLs))completionHandler
    ZELTO_MACOS(10.12);
// The page's script stands still until a dialog's handler is called, so each path has to call it
// once. In a text prompt nil means dismissed, while an empty string is an answer; nil from the
// open panel likewise means nothing was chosen. A new web view has to be made with the
// configuration passed in, not a fresh one, or WebKit raises an exception; returning nil opens no
// window.
@end

// webkit/wkwebview
ZELTO_MACOS(10.10)
@interface WKWebView : NSView
// webkit/wkwebview/init(frame:configuration:)
- (instancetype)initWithFrame:(NSRect)frame
                configuration:(WKWebViewConfiguration*)configuration NS_DESIGNATED_INITIALIZER;
// webkit/wkwebview/configuration
@property(nonatomic, readonly, copy) WKWebViewConfiguration* configuration;
// webkit/wkwebview/navigationdelegate
@property(nullable, nonatomic, weak) id<WKNavigationDelegate> navigationDelegate;
// webkit/wkwebview/uidelegate
@property(nullable, nonatomic, weak) id<WKUIDelegate> UIDelegate;
// webkit/wkwebview/url
@property(nullable, nonatomic, readonly, copy) NSURL* URL;
// webkit/wkwebview/load(_:)
- (nullable WKNavigation*)loadRequest:(NSURLRequest*)request;
// webkit/wkwebview/loadhtmlstring(_:baseurl:)
- (nullable WKNavigation*)loadHTMLString:(NSString*)string baseURL:(nullable NSURL*)baseURL;
// webkit/wkwebview/reload()
- (nullable WKNavigation*)reload;
// webkit/wkwebview/stoploading()
- (void)stopLoading;
// webkit/wkwebview/evaluatejavascript(_:completionhandler:)
- (void)evaluateJavaScript:(NSString*)javaScriptString
         completionHandler:
             (void (^_Nullable)(_Nullable id result, NSError* _Nullable error))completionHandler;
// webkit/wkwebview/printoperation(with:)
- (NSPrintOperation*)printOperationWithPrintInfo:(NSPrintInfo*)printInfo ZELTO_MACOS(11.0);
// Both delegates are weak, so they need another owner. Reading configuration gives a copy, and
// setting a property on it leaves the web view as it was. A script that yields no value gives a
// nil result just as a failed one does, so only the error tells them apart.
@end

NS_ASSUME_NONNULL_END
