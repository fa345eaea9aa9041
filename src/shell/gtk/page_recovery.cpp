#include "shell/gtk/page_recovery.h"

#include <gio/gio.h>

#include <string_view>
#include <utility>

#include "shell/shell_pages.h"
#include "url/url.h"

namespace zelto::shell::gtk {
namespace {

// A load the window itself called off, or one turned into something else (a download, a link
// handed to another application): nothing failed for the user.
bool is_not_a_failure(const GError* error) {
  return error->domain == WEBKIT_POLICY_ERROR || error->domain == WEBKIT_DOWNLOAD_ERROR ||
         g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED) ||
         g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
}

std::string reason_for(const GError* error) {
  // Tested before the error itself, since being offline explains whatever error came of it and is
  // what the user can act on.
  if (!g_network_monitor_get_network_available(g_network_monitor_get_default()))
    return "This computer is not connected to a network.";
  if (error->domain == G_RESOLVER_ERROR)
    return "The name of the service could not be found. (" + std::string(error->message) + ")";
  if (error->domain == G_IO_ERROR) {
    switch (error->code) {
      case G_IO_ERROR_CONNECTION_REFUSED:
        return "The service refused the connection.";
      case G_IO_ERROR_TIMED_OUT:
        return "The service took too long to answer.";
      case G_IO_ERROR_NETWORK_UNREACHABLE:
      case G_IO_ERROR_HOST_UNREACHABLE:
        return "The network has no way to the service.";
      case G_IO_ERROR_CONNECTION_CLOSED:
        return "The connection was closed before the page arrived.";
      default:
        break;
    }
  }
  return "The page could not be loaded: " + std::string(error->message);
}

// `errors` is a set of bits and the first match wins: a certificate both expired and from an
// unknown issuer is reported as the latter.
std::string tls_reason(GTlsCertificateFlags errors) {
  // The most telling first: a certificate can have several faults.
  if ((errors & G_TLS_CERTIFICATE_BAD_IDENTITY) != 0)
    return "The certificate the server sent is for another name.";
  if ((errors & G_TLS_CERTIFICATE_UNKNOWN_CA) != 0)
    return "The certificate the server sent is not from a trusted issuer.";
  if ((errors & G_TLS_CERTIFICATE_EXPIRED) != 0)
    return "The certificate the server sent has expired.";
  if ((errors & G_TLS_CERTIFICATE_NOT_ACTIVATED) != 0)
    return "The certificate the server sent is not valid yet.";
  if ((errors & G_TLS_CERTIFICATE_REVOKED) != 0)
    return "The certificate the server sent has been revoked.";
  if ((errors & G_TLS_CERTIFICATE_INSECURE) != 0)
    return "The certificate the server sent uses an insecure algorithm.";
  return "The certificate the server sent could not be checked.";
}

std::string host_of(std::string_view uri) {
  auto parsed = url::parse(uri);
  if (parsed) {
    if (auto host = parsed->serialized_host())
      return *host;
  }
  return std::string(uri);
}

}  // namespace

// Each handler gets `this` as plain user data and runs its work inside guarded(), because a C++
// exception must not unwind through GLib's C frames. Returning TRUE from the two failure signals
// keeps WebKit from showing its own error page.
PageRecovery::PageRecovery(WebKitWebView* view, FatalSink& fatal_sink)
    : m_view(view), m_fatal_sink(fatal_sink) {
  g_signal_connect(m_view, "load-failed",
                   G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent, const char* uri, GError* error,
                                  gpointer self) -> gboolean {
                     auto* r = static_cast<PageRecovery*>(self);
                     return guarded(r->m_fatal_sink, FALSE,
                                    [&] { return r->on_load_failed(uri, error); });
                   }),
                   this);
  g_signal_connect(m_view, "load-failed-with-tls-errors",
                   G_CALLBACK(+[](WebKitWebView*, const char* uri, GTlsCertificate*,
                                  GTlsCertificateFlags errors, gpointer self) -> gboolean {
                     auto* r = static_cast<PageRecovery*>(self);
                     return guarded(r->m_fatal_sink, FALSE,
                                    [&] { return r->on_tls_errors(uri, errors); });
                   }),
                   this);
  g_signal_connect(m_view, "load-changed",
                   G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer self) {
                     auto* r = static_cast<PageRecovery*>(self);
                     guarded(r->m_fatal_sink, [&] { r->on_load_changed(event); });
                   }),
                   this);
  g_signal_connect(
      m_view, "web-process-terminated",
      G_CALLBACK(+[](WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer self) {
        auto* r = static_cast<PageRecovery*>(self);
        guarded(r->m_fatal_sink, [&] { r->on_web_process_terminated(reason); });
      }),
      this);
  // The default monitor is shared by the process and outlives this object, so its handler id is
  // kept for the destructor.
  m_network_handler = g_signal_connect(
      g_network_monitor_get_default(), "network-changed",
      G_CALLBACK(+[](GNetworkMonitor*, gboolean available, gpointer self) {
        auto* r = static_cast<PageRecovery*>(self);
        guarded(r->m_fatal_sink, [&] { r->on_network_changed(available != FALSE); });
      }),
      this);
}

// Signals, retry timer and idle callback all hold `this`; any left connected would run on a
// destroyed object.
PageRecovery::~PageRecovery() {
  g_signal_handlers_disconnect_by_data(m_view, this);
  g_signal_handler_disconnect(g_network_monitor_get_default(), m_network_handler);
  cancel_retry();
  if (m_show_source != 0)
    g_source_remove(m_show_source);
}

void PageRecovery::reload() {
  if (m_failed_uri) {
    retry_now();
    return;
  }
  webkit_web_view_reload(m_view);
}

bool PageRecovery::on_load_failed(const char* failing_uri, GError* error) {
  if (is_not_a_failure(error))
    return false;
  // WebKit reports LOAD_FINISHED after a failure too; this flag stops on_load_changed from taking
  // that as the page having arrived.
  m_load_failed = true;
  const std::string uri = failing_uri != nullptr ? failing_uri : "";
  show_own_page(render(unreachable_page(host_of(uri), reason_for(error), uri)), uri);
  m_retrying = true;
  retry_in(m_backoff.after_failure());
  return true;
}

bool PageRecovery::on_tls_errors(const char* failing_uri, GTlsCertificateFlags errors) {
  // Never an exception for the certificate: the page says why, and trying again checks anew.
  m_load_failed = true;
  const std::string uri = failing_uri != nullptr ? failing_uri : "";
  show_own_page(render(not_private_page(host_of(uri), tls_reason(errors), uri)), uri);
  // No timer here, and with m_retrying false a returning network does not retry either.
  // m_failed_uri is set, so reload() still tries the address again.
  m_retrying = false;
  cancel_retry();
  return true;
}

void PageRecovery::on_load_changed(WebKitLoadEvent event) {
  switch (event) {
    case WEBKIT_LOAD_STARTED:
      // Consumes the mark, so it covers a single load: a retry started later counts as a real page
      // again.
      m_load_is_own = std::exchange(m_own_page_next, false);
      m_load_failed = false;
      break;
    case WEBKIT_LOAD_FINISHED:
      if (m_pending_page && m_show_source == 0) {
        // WebKit is done with the failed load: the page of our own may replace it now.
        m_show_source = g_idle_add(
            +[](gpointer self) -> gboolean {
              auto* r = static_cast<PageRecovery*>(self);
              // The source ends with this call; a stale id would make the destructor remove a
              // source that no longer exists.
              r->m_show_source = 0;
              guarded(r->m_fatal_sink, [&] {
                auto page = std::exchange(r->m_pending_page, std::nullopt);
                if (!page)
                  return;
                // Set before the load begins, since LOAD_STARTED reads it.
                r->m_own_page_next = true;
                webkit_web_view_load_alternate_html(r->m_view, page->html.c_str(),
                                                    page->failing_uri.c_str(), nullptr);
              });
              return G_SOURCE_REMOVE;
            },
            this);
      } else if (!m_load_is_own && !m_load_failed) {
        // The page itself arrived: what stood in for it is gone.
        m_failed_uri.reset();
        m_retrying = false;
        m_backoff.reset();
        cancel_retry();
      }
      break;
    default:
      break;
  }
}

void PageRecovery::on_web_process_terminated(WebKitWebProcessTerminationReason reason) {
  if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API)
    return;
  // While m_crash_reloads allows it, a crash is answered by loading again; past that, a page that
  // crashes each time would loop, so the stopped page is shown and automatic retries end.
  if (m_crash_reloads.allow(Clock::now())) {
    reload();
    return;
  }
  const char* current = webkit_web_view_get_uri(m_view);
  const std::string uri = m_failed_uri ? *m_failed_uri : current != nullptr ? current : "";
  cancel_retry();
  m_retrying = false;
  m_failed_uri = uri;
  // Loaded at once rather than through m_pending_page, as there is no failed load to wait for.
  m_own_page_next = true;
  webkit_web_view_load_alternate_html(m_view, render(stopped_page(uri)).c_str(), uri.c_str(),
                                      nullptr);
}

void PageRecovery::on_network_changed(bool available) {
  if (available && m_retrying && m_failed_uri)
    retry_now();
}

void PageRecovery::show_own_page(std::string html, std::string failing_uri) {
  m_failed_uri = failing_uri;
  m_pending_page = PendingPage{std::move(html), std::move(failing_uri)};
}

// Dropping the previous timer first keeps at most one retry scheduled.
void PageRecovery::retry_in(std::chrono::seconds delay) {
  cancel_retry();
  m_retry_source = g_timeout_add_seconds(
      static_cast<guint>(delay.count()),
      +[](gpointer self) -> gboolean {
        auto* r = static_cast<PageRecovery*>(self);
        // Cleared before retry_now(), whose cancel_retry() would otherwise remove the source that
        // is running.
        r->m_retry_source = 0;
        guarded(r->m_fatal_sink, [&] { r->retry_now(); });
        return G_SOURCE_REMOVE;
      },
      this);
}

// Leaves m_failed_uri in place: on_load_changed clears it when the page arrives, and until then
// reload() and the network handler can still use it.
void PageRecovery::retry_now() {
  cancel_retry();
  if (m_failed_uri)
    webkit_web_view_load_uri(m_view, m_failed_uri->c_str());
}

void PageRecovery::cancel_retry() {
  if (m_retry_source != 0) {
    g_source_remove(m_retry_source);
    m_retry_source = 0;
  }
}

}  // namespace zelto::shell::gtk
