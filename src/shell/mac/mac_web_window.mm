#include "shell/mac/mac_web_window.h"

#include <utility>

#include "shell/bridge.h"
#include "shell/mac/appkit_quirks.h"
#include "shell/mac/cocoa_text.h"
#include "shell/mac/mac_downloads.h"
#include "shell/mac/page_dialogs.h"
#include "shell/mac/page_recovery.h"
#include "shell/mac/response_header.h"

namespace zelto::shell::mac {
namespace {

// The name of the page-to-native channel:
// window.webkit.messageHandlers.zelto.postMessage(...) returns a promise that settles with the
// shell's answer.
NSString* const kBridgeChannel = @"zelto";

NavigationCause navigation_cause(WKNavigationType type) {
  switch (type) {
    case WKNavigationTypeLinkActivated:
      return NavigationCause::link;
    case WKNavigationTypeFormSubmitted:
      return NavigationCause::form_submission;
    case WKNavigationTypeBackForward:
      return NavigationCause::back_forward;
    case WKNavigationTypeReload:
      return NavigationCause::reload;
    case WKNavigationTypeFormResubmitted:
      return NavigationCause::form_resubmission;
    case WKNavigationTypeOther:
      return NavigationCause::other;
  }
  return NavigationCause::other;
}

// The command a bridge message names: {cmd: "..."} or a bare string.
std::string bridge_command(id body) {
  if ([body isKindOfClass:[NSString class]])
    return to_std((NSString*)body);
  if ([body isKindOfClass:[NSDictionary class]]) {
    id name = ((NSDictionary*)body)[@"cmd"];
    if ([name isKindOfClass:[NSString class]])
      return to_std((NSString*)name);
  }
  return {};
}

std::optional<double> coordinate(NSNumber* value) {
  if (value == nil)
    return std::nullopt;
  return value.doubleValue;
}

}  // namespace

MacWebWindow::MacWebWindow(WindowDescription description, WindowHost host)
    : m_description(std::move(description)), m_host(std::move(host)) {
  m_delegate = [[ZeltoWebViewDelegate alloc] initWithWindow:this];

  WKWebViewConfiguration* configuration = [[WKWebViewConfiguration alloc] init];
  // Cookies, local storage and caches persist in the application's default store, so a login
  // survives a restart of the application.
  configuration.websiteDataStore = [WKWebsiteDataStore defaultDataStore];
  // Without this WebKit drops a request for a new window that does not come straight from a click
  // (a timer, or after an await) before asking anyone, and the new-window hook, which hands every
  // such request to the default application, never hears of it.
  configuration.preferences.javaScriptCanOpenWindowsAutomatically = YES;
  WKUserContentController* content = [[WKUserContentController alloc] init];
  [content addScriptMessageHandlerWithReply:m_delegate
                               contentWorld:WKContentWorld.pageWorld
                                       name:kBridgeChannel];
  configuration.userContentController = content;

  const LogicalSize size = m_description.inner_size.value_or(LogicalSize{800, 600});
  const NSRect content_rect = NSMakeRect(0, 0, size.width, size.height);
  m_view = [[WKWebView alloc] initWithFrame:content_rect configuration:configuration];
  if (m_view == nil)
    return;
  m_view.navigationDelegate = m_delegate;
  m_view.UIDelegate = m_delegate;

  // Sizes are points: AppKit scales them by the screen's factor itself.
  ZeltoWindow* window = [[ZeltoWindow alloc]
      initWithContentRect:content_rect
                styleMask:NSWindowStyleMaskTitled | NSWindowStyleMaskClosable |
                          NSWindowStyleMaskMiniaturizable | NSWindowStyleMaskResizable
                  backing:NSBackingStoreBuffered
                    defer:NO];
  if (window == nil)
    return;
  keep_window_after_close(window);
  window.title = to_ns(m_description.title);
  if (m_description.min_inner_size) {
    window.contentMinSize =
        NSMakeSize(m_description.min_inner_size->width, m_description.min_inner_size->height);
  }
  window.contentView = m_view;
  window.delegate = m_delegate;
  // The blocks hold this window without owning it; will_close clears them.
  MacWebWindow* owner = this;
  window.reloadPage = ^{
    guarded(owner->m_host.fatal_sink, [owner] { owner->reload(); });
  };
  window.printPage = ^{
    guarded(owner->m_host.fatal_sink, [owner] { owner->print(); });
  };
  [window center];
  m_window = window;

  m_recovery = std::make_unique<PageRecovery>(m_view, m_host.fatal_sink);
  if (@available(macOS 11.3, *)) {
    m_downloads = std::make_unique<MacDownloads>(
        [this](DownloadEvent& event) { return report_download(event); });
  }
}

MacWebWindow::~MacWebWindow() {
  if (!m_closed) {
    // Destroyed while open (the application failed to start): nothing may call back into it.
    m_closed = true;
    abandon_downloads();
    m_recovery.reset();
    [m_delegate detach];
    [m_window close];
  }
}

Result<> MacWebWindow::show_and_load() {
  NSURL* address = [NSURL URLWithString:to_ns(m_description.url.href())];
  if (address == nil)
    return fail("the web view cannot load " + m_description.url.href());
  [m_view loadRequest:[NSURLRequest requestWithURL:address]];
  [m_window makeKeyAndOrderFront:nil];
  return {};
}

Result<> MacWebWindow::eval(std::string script) {
  if (m_closed)
    return fail("the window is closed");
  // Before the first commit a script would run in the document that is being replaced.
  if (!m_committed) {
    m_held_scripts.push_back(std::move(script));
    return {};
  }
  [m_view evaluateJavaScript:to_ns(script) completionHandler:nil];
  return {};
}

Result<> MacWebWindow::set_focus() {
  if (m_closed)
    return fail("the window is closed");
  // A minimized window stays in the Dock and a hidden application stays hidden (its windows are
  // not visible then): only a window on screen comes forward.
  if (m_window.isVisible && !m_window.isMiniaturized) {
    [m_window makeKeyAndOrderFront:nil];
    [NSApp activateIgnoringOtherApps:YES];
  }
  return {};
}

void MacWebWindow::abandon_downloads() {
  if (@available(macOS 11.3, *)) {
    if (m_downloads)
      m_downloads->abandon_all();
  }
}

Downloads MacWebWindow::downloads() const {
  if (@available(macOS 11.3, *)) {
    if (m_description.download_hook)
      return Downloads::available;
  }
  // Before macOS 11.3 WebKit has no download API: nothing is saved, and what would have been
  // saved is cancelled.
  return Downloads::unavailable;
}

bool MacWebWindow::report_download(DownloadEvent& event) {
  if (m_closed || !m_description.download_hook)
    return false;
  return m_description.download_hook(*this, event);
}

WKNavigationActionPolicy MacWebWindow::navigation_policy(WKNavigationAction* action) {
  if (m_closed)
    return WKNavigationActionPolicyCancel;
  bool marked = false;
  if (@available(macOS 11.3, *))
    marked = action.shouldPerformDownload;
  const std::string target = to_std(action.request.URL.absoluteString);
  const NavigationRequest request{.target = target,
                                  .cause = navigation_cause(action.navigationType),
                                  .marked_as_download = marked};
  switch (answer_navigation(request, &m_description.navigation_hook, downloads())) {
    case NavigationAnswer::allow:
      return WKNavigationActionPolicyAllow;
    case NavigationAnswer::cancel:
      return WKNavigationActionPolicyCancel;
    case NavigationAnswer::download:
      if (@available(macOS 11.3, *))
        return WKNavigationActionPolicyDownload;
      return WKNavigationActionPolicyCancel;
  }
  return WKNavigationActionPolicyCancel;
}

WKNavigationResponsePolicy MacWebWindow::response_policy(WKNavigationResponse* response) {
  if (m_closed)
    return WKNavigationResponsePolicyCancel;
  const auto disposition = response_header(response.response, @"Content-Disposition");
  const auto answer = answer_response(
      response.canShowMIMEType,
      disposition ? std::optional<std::string_view>(*disposition) : std::nullopt, downloads());
  switch (answer) {
    case ResponseAnswer::show:
      return WKNavigationResponsePolicyAllow;
    case ResponseAnswer::cancel:
      return WKNavigationResponsePolicyCancel;
    case ResponseAnswer::download:
      if (@available(macOS 11.3, *))
        return WKNavigationResponsePolicyDownload;
      return WKNavigationResponsePolicyCancel;
  }
  return WKNavigationResponsePolicyCancel;
}

void MacWebWindow::navigation_committed() {
  if (m_committed || m_closed)
    return;
  m_committed = true;
  for (auto& script : std::exchange(m_held_scripts, {}))
    (void)eval(std::move(script));
}

void MacWebWindow::navigation_finished(WKNavigation* navigation) {
  if (!m_closed)
    m_recovery->finished(navigation);
}

void MacWebWindow::navigation_failed(NSError* error) {
  if (!m_closed)
    m_recovery->failed(error);
}

void MacWebWindow::content_process_terminated() {
  if (!m_closed)
    m_recovery->content_process_terminated();
}

void MacWebWindow::new_window_requested(WKNavigationAction* action, WKWindowFeatures* features) {
  if (m_closed)
    return;
  const RequestedGeometry geometry{.x = coordinate(features.x),
                                   .y = coordinate(features.y),
                                   .width = coordinate(features.width),
                                   .height = coordinate(features.height)};
  ask_new_window(to_std(action.request.URL.absoluteString), geometry,
                 &m_description.new_window_hook);
}

NSString* MacWebWindow::bridge_refusal(WKScriptMessage* message) {
  // Unlike a bare message handler, WebKit says which frame sent the message, so a frame of another
  // origin inside the service's page counts as foreign.
  WKSecurityOrigin* sender = message.frameInfo.securityOrigin;
  const std::string scheme = to_std(sender.protocol);
  const std::string host = to_std(sender.host);
  const PageOrigin origin = page_origin(
      FrameOrigin{.scheme = scheme, .host = host, .port = static_cast<int>(sender.port)},
      m_host.context.frontend_url);
  const BridgeRefusal refusal =
      answer_bridge_request(m_host.context.permissions, origin, bridge_command(message.body));
  return to_ns(refusal.reason);
}

void MacWebWindow::download_began(WKDownload* download, ZeltoWebViewDelegate* delegate) {
  if (m_closed) {
    [download cancel:nil];
    return;
  }
  m_downloads->track(download, delegate);
}

NSURL* MacWebWindow::download_destination(WKDownload* download, NSURLResponse* response,
                                          NSString* suggested_name) {
  if (m_closed)
    return nil;
  return m_downloads->destination(download, response, suggested_name);
}

void MacWebWindow::download_ended(WKDownload* download, bool finished) {
  if (!m_closed)
    m_downloads->ended(download, finished);
}

void MacWebWindow::reload() {
  if (!m_closed)
    m_recovery->reload();
}

void MacWebWindow::print() {
  if (m_closed || !m_window.isVisible)
    return;
  NSPrintOperation* operation = [m_view printOperationWithPrintInfo:[NSPrintInfo sharedPrintInfo]];
  if (operation == nil)
    return;
  // As a sheet of the window, as a browser prints a page.
  [operation runOperationModalForWindow:m_window
                               delegate:nil
                         didRunSelector:nullptr
                            contextInfo:nullptr];
}

void MacWebWindow::will_close() {
  if (m_closed)
    return;
  m_closed = true;
  abandon_downloads();
  m_recovery->stop();
  m_held_scripts.clear();
  [m_view stopLoading];
  m_view.navigationDelegate = nil;
  m_view.UIDelegate = nil;
  [m_view.configuration.userContentController
      removeScriptMessageHandlerForName:kBridgeChannel
                           contentWorld:WKContentWorld.pageWorld];
  m_window.reloadPage = nil;
  m_window.printPage = nil;
  m_window.delegate = nil;
  [m_delegate detach];
  if (m_host.on_closed)
    std::exchange(m_host.on_closed, nullptr)();
}

}  // namespace zelto::shell::mac

using zelto::shell::guarded;
using zelto::shell::mac::MacWebWindow;

@implementation ZeltoWebViewDelegate {
  MacWebWindow* _window;  // not owned; cleared when the window closes
}

- (instancetype)initWithWindow:(MacWebWindow*)window {
  self = [super init];
  if (self != nil)
    _window = window;
  return self;
}

- (void)detach {
  _window = nullptr;
}

// WKNavigationDelegate

- (void)webView:(WKWebView*)webView
    decidePolicyForNavigationAction:(WKNavigationAction*)navigationAction
                    decisionHandler:(void (^)(WKNavigationActionPolicy))decisionHandler {
  (void)webView;
  WKNavigationActionPolicy policy = WKNavigationActionPolicyCancel;
  if (MacWebWindow* window = _window) {
    policy = guarded(window->fatal_sink(), WKNavigationActionPolicyCancel,
                     [&] { return window->navigation_policy(navigationAction); });
  }
  // Answered in every case: WebKit raises an exception for a decision handler never called.
  decisionHandler(policy);
}

- (void)webView:(WKWebView*)webView
    decidePolicyForNavigationResponse:(WKNavigationResponse*)navigationResponse
                      decisionHandler:(void (^)(WKNavigationResponsePolicy))decisionHandler {
  (void)webView;
  WKNavigationResponsePolicy policy = WKNavigationResponsePolicyCancel;
  if (MacWebWindow* window = _window) {
    policy = guarded(window->fatal_sink(), WKNavigationResponsePolicyCancel,
                     [&] { return window->response_policy(navigationResponse); });
  }
  decisionHandler(policy);
}

- (void)webView:(WKWebView*)webView didCommitNavigation:(WKNavigation*)navigation {
  (void)webView;
  (void)navigation;
  if (MacWebWindow* window = _window)
    guarded(window->fatal_sink(), [&] { window->navigation_committed(); });
}

- (void)webView:(WKWebView*)webView didFinishNavigation:(WKNavigation*)navigation {
  (void)webView;
  if (MacWebWindow* window = _window)
    guarded(window->fatal_sink(), [&] { window->navigation_finished(navigation); });
}

- (void)webView:(WKWebView*)webView
    didFailProvisionalNavigation:(WKNavigation*)navigation
                       withError:(NSError*)error {
  (void)webView;
  (void)navigation;
  if (MacWebWindow* window = _window)
    guarded(window->fatal_sink(), [&] { window->navigation_failed(error); });
}

- (void)webView:(WKWebView*)webView
    didFailNavigation:(WKNavigation*)navigation
            withError:(NSError*)error {
  (void)webView;
  (void)navigation;
  if (MacWebWindow* window = _window)
    guarded(window->fatal_sink(), [&] { window->navigation_failed(error); });
}

// Every challenge gets the system's default handling. For server trust that is the system's own
// evaluation with the user's trust settings: nothing here lets a failing certificate through, and
// the failure comes back in didFailProvisionalNavigation, where the page of the application's own
// says the connection is not private. Without this method WebKit would reject the protection
// space instead, which is no safer and breaks servers that ask for a client certificate.
- (void)webView:(WKWebView*)webView
    didReceiveAuthenticationChallenge:(NSURLAuthenticationChallenge*)challenge
                    completionHandler:(void (^)(NSURLSessionAuthChallengeDisposition,
                                                NSURLCredential*))completionHandler {
  (void)webView;
  (void)challenge;
  completionHandler(NSURLSessionAuthChallengePerformDefaultHandling, nil);
}

- (void)webViewWebContentProcessDidTerminate:(WKWebView*)webView {
  (void)webView;
  if (MacWebWindow* window = _window)
    guarded(window->fatal_sink(), [&] { window->content_process_terminated(); });
}

// WKUIDelegate

// The new-window hook hears of the request; the page never gets a second window (nil: no web
// view, so window.open returns null).
- (WKWebView*)webView:(WKWebView*)webView
    createWebViewWithConfiguration:(WKWebViewConfiguration*)configuration
               forNavigationAction:(WKNavigationAction*)navigationAction
                    windowFeatures:(WKWindowFeatures*)windowFeatures {
  (void)webView;
  (void)configuration;
  if (MacWebWindow* window = _window) {
    guarded(window->fatal_sink(),
            [&] { window->new_window_requested(navigationAction, windowFeatures); });
  }
  return nil;
}

- (void)webView:(WKWebView*)webView
    runJavaScriptAlertPanelWithMessage:(NSString*)message
                      initiatedByFrame:(WKFrameInfo*)frame
                     completionHandler:(void (^)(void))completionHandler {
  (void)webView;
  (void)frame;
  MacWebWindow* window = _window;
  if (window == nullptr) {
    completionHandler();
    return;
  }
  zelto::shell::mac::show_alert(window->ns_window(), message, completionHandler);
}

- (void)webView:(WKWebView*)webView
    runJavaScriptConfirmPanelWithMessage:(NSString*)message
                        initiatedByFrame:(WKFrameInfo*)frame
                       completionHandler:(void (^)(BOOL))completionHandler {
  (void)webView;
  (void)frame;
  MacWebWindow* window = _window;
  if (window == nullptr) {
    completionHandler(NO);
    return;
  }
  zelto::shell::mac::show_confirm(window->ns_window(), message, completionHandler);
}

- (void)webView:(WKWebView*)webView
    runJavaScriptTextInputPanelWithPrompt:(NSString*)prompt
                              defaultText:(NSString*)defaultText
                         initiatedByFrame:(WKFrameInfo*)frame
                        completionHandler:(void (^)(NSString*))completionHandler {
  (void)webView;
  (void)frame;
  MacWebWindow* window = _window;
  if (window == nullptr) {
    completionHandler(nil);
    return;
  }
  zelto::shell::mac::show_prompt(window->ns_window(), prompt, defaultText, completionHandler);
}

- (void)webView:(WKWebView*)webView
    runOpenPanelWithParameters:(WKOpenPanelParameters*)parameters
              initiatedByFrame:(WKFrameInfo*)frame
             completionHandler:(void (^)(NSArray<NSURL*>*))completionHandler {
  (void)webView;
  (void)frame;
  MacWebWindow* window = _window;
  if (window == nullptr) {
    completionHandler(nil);
    return;
  }
  zelto::shell::mac::show_open_panel(window->ns_window(), parameters, completionHandler);
}

// WKScriptMessageHandlerWithReply

- (void)userContentController:(WKUserContentController*)userContentController
      didReceiveScriptMessage:(WKScriptMessage*)message
                 replyHandler:(void (^)(id, NSString*))replyHandler {
  (void)userContentController;
  NSString* refusal = @"Command not allowed";
  if (MacWebWindow* window = _window) {
    refusal =
        guarded(window->fatal_sink(), refusal, [&] { return window->bridge_refusal(message); });
  }
  // Every request is refused: the promise in the page is rejected with the refusal's text.
  replyHandler(nil, refusal);
}

// NSWindowDelegate

- (void)windowWillClose:(NSNotification*)notification {
  (void)notification;
  if (MacWebWindow* window = _window)
    guarded(window->fatal_sink(), [&] { window->will_close(); });
}

@end

API_AVAILABLE(macos(11.3))
@implementation ZeltoWebViewDelegate (Downloads)

// WKNavigationDelegate, for navigations that became downloads

- (void)webView:(WKWebView*)webView
     navigationAction:(WKNavigationAction*)navigationAction
    didBecomeDownload:(WKDownload*)download {
  (void)webView;
  (void)navigationAction;
  [self downloadBegan:download];
}

- (void)webView:(WKWebView*)webView
    navigationResponse:(WKNavigationResponse*)navigationResponse
     didBecomeDownload:(WKDownload*)download {
  (void)webView;
  (void)navigationResponse;
  [self downloadBegan:download];
}

- (void)downloadBegan:(WKDownload*)download {
  if (MacWebWindow* window = _window) {
    guarded(window->fatal_sink(), [&] { window->download_began(download, self); });
  } else {
    [download cancel:nil];
  }
}

// WKDownloadDelegate

- (void)download:(WKDownload*)download
    decideDestinationUsingResponse:(NSURLResponse*)response
                 suggestedFilename:(NSString*)suggestedFilename
                 completionHandler:(void (^)(NSURL*))completionHandler {
  NSURL* destination = nil;
  if (MacWebWindow* window = _window) {
    destination = guarded(window->fatal_sink(), static_cast<NSURL*>(nil), [&] {
      return window->download_destination(download, response, suggestedFilename);
    });
  }
  // nil cancels the download.
  completionHandler(destination);
}

- (void)downloadDidFinish:(WKDownload*)download {
  if (MacWebWindow* window = _window)
    guarded(window->fatal_sink(), [&] { window->download_ended(download, true); });
}

- (void)download:(WKDownload*)download
    didFailWithError:(NSError*)error
          resumeData:(NSData*)resumeData {
  (void)error;
  (void)resumeData;
  if (MacWebWindow* window = _window)
    guarded(window->fatal_sink(), [&] { window->download_ended(download, false); });
}

@end
