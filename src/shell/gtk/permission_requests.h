// Answers, at once and without a dialog, every permission request and permission query of a web
// view, by the table of shell/page_permissions.h.
#pragma once

#include <webkit/webkit.h>

#include <set>
#include <string>

#include "shell/fatal_guard.h"
#include "url/url.h"

namespace zelto::shell::gtk {

class PermissionRequests {
 public:
  // Watches `view`; `view` and `frontend` must outlive this object.
  PermissionRequests(WebKitWebView* view, const url::Url& frontend, FatalSink& fatal_sink);
  ~PermissionRequests();
  PermissionRequests(const PermissionRequests&) = delete;
  PermissionRequests& operator=(const PermissionRequests&) = delete;

 private:
  // "permission-request": a page asks for something a user would be asked about.
  void on_permission_request(WebKitPermissionRequest* request);
  // "query-permission-state": navigator.permissions.query() and the engine's own checks.
  void on_query_permission_state(WebKitPermissionStateQuery* query);

  WebKitWebView* m_view;
  const url::Url& m_frontend;
  FatalSink& m_fatal_sink;
  // The origins whose notifications the engine holds granted: the service's own address, which
  // the application grants before any page loads, and those granted on request since. Another
  // port of the service host is granted on its first request.
  std::set<std::string, std::less<>> m_notification_origins;
};

}  // namespace zelto::shell::gtk
