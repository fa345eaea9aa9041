#include "shell/mac/page_recovery.h"

#include "shell/load_faults.h"
#include "shell/mac/cocoa_text.h"
#include "shell/shell_pages.h"
#include "url/url.h"

namespace zelto::shell::mac {
namespace {

// WebKit's own error domain of the navigation callbacks. Its constants live in the legacy WebKit
// headers (WebKitErrors.h); these are its policy errors, 100 to 103: a type or an address the view
// cannot show, a load interrupted by a policy decision (a navigation cancelled, or become a
// download), a port the engine refuses. The GTK shell leaves WebKit's policy errors alone too.
NSString* const kWebKitErrorDomain = @"WebKitErrorDomain";
constexpr NSInteger kFirstPolicyError = 100;  // WebKitErrorCannotShowMIMEType
constexpr NSInteger kLastPolicyError = 103;   // WebKitErrorCannotUseRestrictedPort

// A load the window itself called off, one turned into something else (a download, a link handed
// to another application), one the engine will not show, or the end of a web content process,
// which has a handler of its own: nothing failed for the user.
bool is_not_a_failure(NSError* error) {
  if ([error.domain isEqualToString:NSURLErrorDomain])
    return error.code == NSURLErrorCancelled;
  if ([error.domain isEqualToString:kWebKitErrorDomain])
    return error.code >= kFirstPolicyError && error.code <= kLastPolicyError;
  if ([error.domain isEqualToString:WKErrorDomain])
    return error.code == WKErrorWebContentProcessTerminated ||
           error.code == WKErrorWebViewInvalidated;
  return false;
}

std::optional<CertificateFault> certificate_fault(NSError* error) {
  if (![error.domain isEqualToString:NSURLErrorDomain])
    return std::nullopt;
  switch (error.code) {
    case NSURLErrorServerCertificateHasBadDate:
      return CertificateFault::expired;
    case NSURLErrorServerCertificateNotYetValid:
      return CertificateFault::not_yet_valid;
    case NSURLErrorServerCertificateHasUnknownRoot:
      return CertificateFault::unknown_issuer;
    case NSURLErrorServerCertificateUntrusted:
      return CertificateFault::untrusted;
    case NSURLErrorSecureConnectionFailed:
      return CertificateFault::other;
    default:
      return std::nullopt;
  }
}

NetworkFault network_fault(NSError* error) {
  if (![error.domain isEqualToString:NSURLErrorDomain])
    return NetworkFault::other;
  switch (error.code) {
    case NSURLErrorNotConnectedToInternet:
    case NSURLErrorDataNotAllowed:
    case NSURLErrorInternationalRoamingOff:
      return NetworkFault::offline;
    case NSURLErrorCannotFindHost:
    case NSURLErrorDNSLookupFailed:
      return NetworkFault::name_not_found;
    case NSURLErrorCannotConnectToHost:
      return NetworkFault::refused;
    case NSURLErrorTimedOut:
      return NetworkFault::timed_out;
    case NSURLErrorNetworkConnectionLost:
      return NetworkFault::connection_closed;
    default:
      return NetworkFault::other;
  }
}

// The address that failed, as WebKit reports it with the error.
std::string failing_url_of(NSError* error, WKWebView* view) {
  id failing = error.userInfo[NSURLErrorFailingURLErrorKey];
  if ([failing isKindOfClass:[NSURL class]])
    return to_std(((NSURL*)failing).absoluteString);
  return to_std(view.URL.absoluteString);
}

std::string host_of(const std::string& address) {
  if (auto parsed = url::parse(address)) {
    if (auto host = parsed->serialized_host())
      return *host;
  }
  return address;
}

}  // namespace

PageRecovery::PageRecovery(WKWebView* view, FatalSink& fatal_sink)
    : m_view(view), m_fatal_sink(fatal_sink) {}

PageRecovery::~PageRecovery() {
  stop();
}

void PageRecovery::finished(WKNavigation* navigation) {
  if (navigation != nil && navigation == m_own_page)
    return;
  // The page itself arrived: what stood in for it is gone.
  m_own_page = nil;
  m_failed_url.reset();
  m_backoff.reset();
  cancel_retry();
}

void PageRecovery::failed(NSError* error) {
  if (m_stopped || is_not_a_failure(error))
    return;
  const std::string failing_url = failing_url_of(error, m_view);
  const std::string host = host_of(failing_url);
  if (auto fault = certificate_fault(error)) {
    // Never an exception for the certificate: the page says why, and trying again checks anew.
    cancel_retry();
    show_own_page(render(not_private_page(host, certificate_fault_reason(*fault), failing_url)),
                  failing_url);
    return;
  }
  const std::string reason =
      network_fault_reason(network_fault(error), to_std(error.localizedDescription));
  show_own_page(render(unreachable_page(host, reason, failing_url)), failing_url);
  retry_in(m_backoff.after_failure());
}

void PageRecovery::content_process_terminated() {
  if (m_stopped)
    return;
  if (m_crash_reloads.allow(Clock::now())) {
    reload();
    return;
  }
  const std::string current = m_failed_url ? *m_failed_url : to_std(m_view.URL.absoluteString);
  cancel_retry();
  show_own_page(render(stopped_page(current)), current);
}

void PageRecovery::reload() {
  if (m_stopped)
    return;
  if (m_failed_url) {
    retry_now();
    return;
  }
  [m_view reload];
}

void PageRecovery::stop() {
  m_stopped = true;
  cancel_retry();
}

void PageRecovery::show_own_page(const std::string& html, const std::string& failing_url) {
  m_failed_url = failing_url;
  // Based at the failed address, as WebKit's own error pages are: the page stands in for it.
  NSURL* base = [NSURL URLWithString:to_ns(failing_url)];
  m_own_page = [m_view loadHTMLString:to_ns(html) baseURL:base];
}

void PageRecovery::retry_in(std::chrono::seconds delay) {
  cancel_retry();
  // The timer holds this object without owning it: it is invalidated before this object goes.
  PageRecovery* recovery = this;
  const auto seconds = static_cast<NSTimeInterval>(delay.count());
  m_retry_timer = [NSTimer scheduledTimerWithTimeInterval:seconds
                                                  repeats:NO
                                                    block:^(NSTimer*) {
                                                      guarded(recovery->m_fatal_sink, [recovery] {
                                                        recovery->m_retry_timer = nil;
                                                        recovery->retry_now();
                                                      });
                                                    }];
}

void PageRecovery::retry_now() {
  cancel_retry();
  if (!m_failed_url)
    return;
  NSURL* address = [NSURL URLWithString:to_ns(*m_failed_url)];
  if (address != nil)
    [m_view loadRequest:[NSURLRequest requestWithURL:address]];
}

void PageRecovery::cancel_retry() {
  [m_retry_timer invalidate];
  m_retry_timer = nil;
}

}  // namespace zelto::shell::mac
