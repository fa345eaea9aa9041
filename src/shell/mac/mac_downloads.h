// Turns WKDownload's downloads into the application's download events (macOS 11.3 and later): a
// reserved free name in the Downloads folder when one is requested, written through a staging
// file beside it, and an honest success flag when it ends.
#pragma once

#import <WebKit/WebKit.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "shell/download_staging.h"
#include "shell/window_builder.h"

namespace zelto::shell::mac {

class API_AVAILABLE(macos(11.3)) MacDownloads {
 public:
  // Passes an event to the window's download hook; false when the window has none that accepts.
  using Report = std::function<bool(DownloadEvent&)>;

  explicit MacDownloads(Report report) : m_report(std::move(report)) {}
  ~MacDownloads();
  MacDownloads(const MacDownloads&) = delete;
  MacDownloads& operator=(const MacDownloads&) = delete;

  // A navigation became `download`; `delegate` receives its events from now on.
  void track(WKDownload* download, id<WKDownloadDelegate> delegate);

  // Where WebKit should write `download`: the staging file of a reserved free name for
  // `suggested_name`, once the hook has accepted the destination; nil cancels the download.
  NSURL* destination(WKDownload* download, NSURLResponse* response, NSString* suggested_name);

  // WebKit finished (`finished`) or failed the download.
  void ended(WKDownload* download, bool finished);

  // Cancels every download under way and removes what it wrote; their ends are not reported.
  void abandon_all();

 private:
  struct Tracked {
    WKDownload* download = nil;
    std::optional<StagedDownload> staged;
    std::int64_t content_length = -1;
    std::optional<std::string> content_encoding;
    bool requested = false;  // the hook has seen the request, so it hears of the end
  };

  Tracked* find(WKDownload* download);
  void forget(WKDownload* download);

  Report m_report;
  std::vector<Tracked> m_downloads;
};

}  // namespace zelto::shell::mac
