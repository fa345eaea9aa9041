// Notices clicks on links with a download attribute, in every frame of a web view, so that the
// navigation such a click starts can be made a download whatever its host.
//
// WebKitGTK puts no download mark on the navigation action, and the engine itself ignores the
// attribute on a link to another origin (it navigates). A script in an isolated world reports
// each such click, with the link's resolved address, before the engine asks about the navigation
// (both travel in order over the web process's one connection). The page's own scripts cannot
// reach that world's message handler: the most a page can do is click a link with a download
// attribute, which is what the attribute is for.
#pragma once

#include <webkit/webkit.h>

#include <cstdint>
#include <deque>
#include <optional>
#include <string>

#include "shell/fatal_guard.h"
#include "url/url.h"

namespace zelto::shell::gtk {

class DownloadClicks {
 public:
  struct Click {
    std::string href;           // the link's address, serialized by our URL parser
    std::string proposed_name;  // the attribute's file name; empty for another origin's link
    std::int64_t at_us = 0;     // monotonic time of the report
  };

  // Adds the script and its message handler to `manager`, which must outlive this object.
  DownloadClicks(WebKitUserContentManager* manager, FatalSink& fatal_sink);
  ~DownloadClicks();
  DownloadClicks(const DownloadClicks&) = delete;
  DownloadClicks& operator=(const DownloadClicks&) = delete;

  // The click on a download link to `target` that was reported and not yet taken, if any; takes
  // it, so that each click makes at most one download.
  std::optional<Click> take(const url::Url& target);

 private:
  void on_script_message(JSCValue* message);
  void forget_old(std::int64_t now_us);

  WebKitUserContentManager* m_manager;  // not owned; outlives this
  FatalSink& m_fatal_sink;
  // The clicks reported and not yet followed by their navigation. A click whose navigation the
  // page cancels never comes back, so entries expire and their number is bounded.
  std::deque<Click> m_clicks;
};

}  // namespace zelto::shell::gtk
