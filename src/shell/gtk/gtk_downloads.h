// Turns WebKit's downloads into the application's download events: a reserved free name in the
// Downloads folder when one is requested, and an honest success flag when it ends.
#pragma once

#include <webkit/webkit.h>

#include <functional>
#include <memory>
#include <string>

#include "shell/fatal_guard.h"
#include "shell/gtk/gtk_web_window.h"

namespace zelto::shell::gtk {

// Gives a download the file name that a link's download attribute proposed; it is used when the
// server names no file.
void propose_download_name(WebKitDownload* download, const std::string& name);

class DownloadGlue {
 public:
  // Finds the live window whose web view started a download; nullptr when it is gone.
  using WindowLookup = std::function<std::shared_ptr<GtkWebWindow>(WebKitWebView*)>;

  DownloadGlue(WebKitNetworkSession* session, FatalSink& fatal_sink, WindowLookup lookup);
  ~DownloadGlue();
  DownloadGlue(const DownloadGlue&) = delete;
  DownloadGlue& operator=(const DownloadGlue&) = delete;

 private:
  void on_download_started(WebKitDownload* download);

  WebKitNetworkSession* m_session;  // owned by the application, outlives this
  FatalSink& m_fatal_sink;
  WindowLookup m_lookup;
};

}  // namespace zelto::shell::gtk
