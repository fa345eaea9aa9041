// What the window does when its page cannot be shown: the service out of reach, a connection that
// is not private, or the engine's page process gone. It shows a page of the application's own in
// place of WebKit's error page, and tries again where trying can help.
#pragma once

#include <webkit/webkit.h>

#include <optional>
#include <string>

#include "shell/fatal_guard.h"
#include "shell/recovery.h"

namespace zelto::shell::gtk {

class PageRecovery {
 public:
  // Watches `view`, which must outlive this object.
  PageRecovery(WebKitWebView* view, FatalSink& fatal_sink);
  ~PageRecovery();
  PageRecovery(const PageRecovery&) = delete;
  PageRecovery& operator=(const PageRecovery&) = delete;

  // Loads the page again: the address that failed while a page of our own is shown, else the
  // current page (Ctrl+R).
  void reload();

 private:
  bool on_load_failed(const char* failing_uri, GError* error);
  bool on_tls_errors(const char* failing_uri, GTlsCertificateFlags errors);
  void on_load_changed(WebKitLoadEvent event);
  void on_web_process_terminated(WebKitWebProcessTerminationReason reason);
  void on_network_changed(bool available);

  // Shows `html` in place of the page at `failing_uri` once the failed load has finished.
  void show_own_page(std::string html, std::string failing_uri);
  void retry_in(std::chrono::seconds delay);
  void retry_now();
  void cancel_retry();

  WebKitWebView* m_view;
  FatalSink& m_fatal_sink;
  gulong m_network_handler = 0;
  guint m_retry_source = 0;
  guint m_show_source = 0;
  RetryBackoff m_backoff;
  CrashReloads m_crash_reloads;
  // The address that could not be shown, while a page of our own stands in for it.
  std::optional<std::string> m_failed_uri;
  bool m_retrying = false;       // m_failed_uri is tried again automatically
  bool m_own_page_next = false;  // the next load to start is a page of our own
  bool m_load_is_own = false;    // the load under way is a page of our own
  bool m_load_failed = false;    // the load under way failed
  struct PendingPage {
    std::string html;
    std::string failing_uri;
  };
  std::optional<PendingPage> m_pending_page;
};

}  // namespace zelto::shell::gtk
