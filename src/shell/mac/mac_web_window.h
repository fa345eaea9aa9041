// An AppKit window hosting one WKWebView, with the application's hooks wired to WebKit's
// decisions.
#pragma once

#import <AppKit/AppKit.h>
#import <WebKit/WebKit.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "shell/app_context.h"
#include "shell/fatal_guard.h"
#include "shell/mac/page_shortcuts.h"
#include "shell/web_view_decisions.h"
#include "shell/web_window.h"
#include "shell/window_builder.h"

namespace zelto::shell::mac {

class MacDownloads;
class MacWebWindow;
class PageRecovery;

}  // namespace zelto::shell::mac

// Takes WebKit's and the window's callbacks for one MacWebWindow and hands them on. WebKit and
// AppKit hold their delegates weakly, and the content controller holds its message handler
// strongly: this object can outlive the window's C++ side, so it is detached when the window
// closes and answers every later callback the safe way (cancel, refuse, no destination).
@interface ZeltoWebViewDelegate : NSObject <WKNavigationDelegate,
                                            WKUIDelegate,
                                            WKScriptMessageHandlerWithReply,
                                            NSWindowDelegate>
- (instancetype)initWithWindow:(zelto::shell::mac::MacWebWindow*)window;
- (void)detach;
@end

// The downloads, which WebKit has from macOS 11.3 on.
API_AVAILABLE(macos(11.3))
@interface ZeltoWebViewDelegate (Downloads) <WKDownloadDelegate>
@end

namespace zelto::shell::mac {

// What a window needs from the application that hosts it.
struct WindowHost {
  FatalSink& fatal_sink;
  const AppContext& context;
  std::function<void()> on_closed;  // the window has closed; called once
};

class MacWebWindow final : public WebWindow {
 public:
  MacWebWindow(WindowDescription description, WindowHost host);
  ~MacWebWindow() override;
  MacWebWindow(const MacWebWindow&) = delete;
  MacWebWindow& operator=(const MacWebWindow&) = delete;

  // Whether the web view and its window could be made; build_window reports the failure.
  bool created() const { return m_window != nil && m_view != nil; }

  const std::string& label() const override { return m_description.label; }
  Result<> eval(std::string script) override;
  Result<> set_focus() override;

  // Shows the window and starts loading the window's address.
  Result<> show_and_load();
  // Cancels the downloads under way and removes what they had written: the application ends.
  void abandon_downloads();

  FatalSink& fatal_sink() { return m_host.fatal_sink; }

  // From the delegate, on the main thread.
  WKNavigationActionPolicy navigation_policy(WKNavigationAction* action);
  WKNavigationResponsePolicy response_policy(WKNavigationResponse* response);
  void navigation_committed();
  void navigation_finished(WKNavigation* navigation);
  void navigation_failed(NSError* error);
  void content_process_terminated();
  void new_window_requested(WKNavigationAction* action, WKWindowFeatures* features);
  NSString* bridge_refusal(WKScriptMessage* message);
  API_AVAILABLE(macos(11.3))
  void download_began(WKDownload* download, ZeltoWebViewDelegate* delegate);
  // nil cancels the download.
  API_AVAILABLE(macos(11.3))
  NSURL* download_destination(WKDownload* download, NSURLResponse* response,
                              NSString* suggested_name);
  API_AVAILABLE(macos(11.3)) void download_ended(WKDownload* download, bool finished);
  void will_close();
  NSWindow* ns_window() const { return m_window; }

 private:
  Downloads downloads() const;
  bool report_download(DownloadEvent& event);
  void reload();
  void print();

  WindowDescription m_description;
  WindowHost m_host;
  ZeltoWebViewDelegate* m_delegate = nil;
  WKWebView* m_view = nil;
  ZeltoWindow* m_window = nil;
  std::unique_ptr<PageRecovery> m_recovery;
  // Made only where WebKit has downloads (macOS 11.3 and later).
  std::unique_ptr<MacDownloads> m_downloads API_AVAILABLE(macos(11.3));
  bool m_committed = false;
  bool m_closed = false;
  std::vector<std::string> m_held_scripts;
};

}  // namespace zelto::shell::mac
