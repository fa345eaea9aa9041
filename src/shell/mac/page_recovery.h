// What the window does when its page cannot be shown: the service out of reach, a connection that
// is not private, or WebKit's web content process gone. It shows a page of the application's own
// in place of the page, and tries again where trying can help.
#pragma once

#import <WebKit/WebKit.h>

#include <optional>
#include <string>

#include "shell/fatal_guard.h"
#include "shell/recovery.h"

namespace zelto::shell::mac {

class PageRecovery {
 public:
  // Watches `view`, which must outlive this object.
  PageRecovery(WKWebView* view, FatalSink& fatal_sink);
  ~PageRecovery();
  PageRecovery(const PageRecovery&) = delete;
  PageRecovery& operator=(const PageRecovery&) = delete;

  // The main frame's navigation events (WKNavigationDelegate).
  void finished(WKNavigation* navigation);
  void failed(NSError* error);
  void content_process_terminated();

  // Loads the page again: the address that failed while a page of our own is shown, else the
  // current page (Command-R).
  void reload();

  // The window is closing: no more tries.
  void stop();

 private:
  void show_own_page(const std::string& html, const std::string& failing_url);
  void retry_in(std::chrono::seconds delay);
  void retry_now();
  void cancel_retry();

  WKWebView* m_view;
  FatalSink& m_fatal_sink;
  NSTimer* m_retry_timer = nil;
  RetryBackoff m_backoff;
  CrashReloads m_crash_reloads;
  // The load of the page of our own now shown, to tell it from the page's own loads.
  WKNavigation* m_own_page = nil;
  // The address that could not be shown, while a page of our own stands in for it.
  std::optional<std::string> m_failed_url;
  bool m_stopped = false;
};

}  // namespace zelto::shell::mac
