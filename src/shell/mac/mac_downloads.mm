#include "shell/mac/mac_downloads.h"

#include <algorithm>
#include <system_error>
#include <utility>

#include "shell/download_names.h"
#include "shell/download_response.h"
#include "shell/mac/cocoa_text.h"
#include "shell/mac/response_header.h"

namespace zelto::shell::mac {
namespace {

// The URL of the request that started the download, parsed; nothing when it does not parse.
std::optional<url::Url> download_url(WKDownload* download) {
  auto parsed = url::parse(to_std(download.originalRequest.URL.absoluteString));
  if (!parsed)
    return std::nullopt;
  return std::move(*parsed);
}

}  // namespace

MacDownloads::~MacDownloads() {
  abandon_all();
}

void MacDownloads::track(WKDownload* download, id<WKDownloadDelegate> delegate) {
  if (find(download) == nullptr)
    m_downloads.push_back(Tracked{.download = download});
  download.delegate = delegate;
}

NSURL* MacDownloads::destination(WKDownload* download, NSURLResponse* response,
                                 NSString* suggested_name) {
  Tracked* tracked = find(download);
  auto url = download_url(download);
  // A download whose web view is gone, or whose address does not parse, never reaches the hook.
  if (tracked == nullptr || download.webView == nil || !url)
    return nil;
  auto staged = stage_download(downloads_folder(), to_std(suggested_name));
  if (!staged)
    return nil;
  DownloadEvent event =
      DownloadRequested{.url = std::move(*url), .destination = staged->destination};
  tracked->requested = true;
  if (!m_report(event)) {
    discard_staged_download(*staged);
    return nil;
  }
  tracked->staged = *staged;
  tracked->content_length = response.expectedContentLength;
  tracked->content_encoding = response_header(response, @"Content-Encoding");
  // WebKit refuses to write over a file that exists, and the reservation is one: it writes into
  // the staging file, which is moved onto the reserved name when the download is kept.
  return [NSURL fileURLWithPath:to_ns(staged->staging.string()) isDirectory:NO];
}

void MacDownloads::ended(WKDownload* download, bool finished) {
  Tracked* tracked = find(download);
  if (tracked == nullptr)
    return;
  bool success = finished && tracked->staged.has_value();
  if (tracked->staged) {
    std::error_code error;
    const auto received = std::filesystem::file_size(tracked->staged->staging, error);
    if (success &&
        (error || cut_short(tracked->content_length, tracked->content_encoding, received))) {
      success = false;
    }
    if (success && !complete_staged_download(*tracked->staged))
      success = false;
    if (!success)
      discard_staged_download(*tracked->staged);
  }
  const bool heard = tracked->requested;
  forget(download);  // `tracked` is gone from here on

  // A download cancelled before the hook saw it ends unheard, and so does one whose web view or
  // address is gone.
  auto url = download_url(download);
  if (!heard || download.webView == nil || !url)
    return;
  DownloadEvent event =
      DownloadFinished{.url = std::move(*url), .path = std::nullopt, .success = success};
  (void)m_report(event);
}

void MacDownloads::abandon_all() {
  for (Tracked& tracked : std::exchange(m_downloads, {})) {
    [tracked.download cancel:nil];
    if (tracked.staged)
      discard_staged_download(*tracked.staged);
  }
}

MacDownloads::Tracked* MacDownloads::find(WKDownload* download) {
  auto it = std::ranges::find_if(
      m_downloads, [&](const Tracked& tracked) { return tracked.download == download; });
  return it == m_downloads.end() ? nullptr : &*it;
}

void MacDownloads::forget(WKDownload* download) {
  std::erase_if(m_downloads, [&](const Tracked& tracked) { return tracked.download == download; });
}

}  // namespace zelto::shell::mac
