#include "shell/gtk/gtk_downloads.h"

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "shell/download_names.h"

namespace zelto::shell::gtk {
namespace {

// One per WebKit download, owned by the download object itself (set_data_full), so it lives
// exactly as long as WebKit keeps the download.
class TrackedDownload {
 public:
  TrackedDownload(FatalSink& fatal_sink, DownloadGlue::WindowLookup lookup)
      : m_fatal_sink(fatal_sink), m_lookup(std::move(lookup)) {}

  gboolean decide_destination(WebKitDownload* download, const char* suggested_name);
  void failed(WebKitDownload* download);
  void finished(WebKitDownload* download);

  FatalSink& fatal_sink() { return m_fatal_sink; }

 private:
  std::shared_ptr<GtkWebWindow> window_of(WebKitDownload* download) const {
    WebKitWebView* view = webkit_download_get_web_view(download);
    return view != nullptr ? m_lookup(view) : nullptr;
  }
  std::optional<url::Url> download_url(WebKitDownload* download) const;
  void report_end(WebKitDownload* download, bool success);
  void remove_partial_file();

  FatalSink& m_fatal_sink;
  DownloadGlue::WindowLookup m_lookup;
  std::optional<std::filesystem::path> m_destination;  // set once WebKit writes there
  bool m_ended = false;
};

std::optional<url::Url> TrackedDownload::download_url(WebKitDownload* download) const {
  WebKitURIRequest* request = webkit_download_get_request(download);
  const char* uri = request != nullptr ? webkit_uri_request_get_uri(request) : nullptr;
  auto parsed = url::parse(uri != nullptr ? uri : "");
  if (!parsed)
    return std::nullopt;
  return std::move(*parsed);
}

gboolean TrackedDownload::decide_destination(WebKitDownload* download, const char* suggested_name) {
  auto window = window_of(download);
  auto url = download_url(download);
  if (!window || !url) {
    webkit_download_cancel(download);
    return TRUE;
  }
  auto reserved =
      reserve_download_path(downloads_folder(), suggested_name != nullptr ? suggested_name : "");
  if (!reserved) {
    webkit_download_cancel(download);
    return TRUE;
  }
  DownloadEvent event = DownloadRequested{.url = *url, .destination = *reserved};
  if (!window->report_download(event)) {
    std::error_code ignored;
    std::filesystem::remove(*reserved, ignored);
    webkit_download_cancel(download);
    return TRUE;
  }
  const auto& destination = std::get<DownloadRequested>(event).destination;
  // WebKit replaces an existing file only when allowed to; the one file it may replace is the
  // empty reservation made for this download.
  const bool own_reservation = destination == *reserved;
  if (!own_reservation) {
    std::error_code ignored;
    std::filesystem::remove(*reserved, ignored);
  }
  webkit_download_set_allow_overwrite(download, own_reservation);
  webkit_download_set_destination(download, destination.c_str());
  m_destination = destination;
  return TRUE;
}

void TrackedDownload::failed(WebKitDownload* download) {
  remove_partial_file();
  report_end(download, false);
}

void TrackedDownload::finished(WebKitDownload* download) {
  // WebKit reports a body cut short (connection closed before Content-Length) as finished.
  WebKitURIResponse* response = webkit_download_get_response(download);
  const guint64 expected =
      response != nullptr ? webkit_uri_response_get_content_length(response) : 0;
  const bool cut_short =
      expected > 0 && webkit_download_get_received_data_length(download) < expected;
  if (cut_short)
    remove_partial_file();
  report_end(download, !cut_short);
}

void TrackedDownload::report_end(WebKitDownload* download, bool success) {
  // "finished" follows "failed": only the first end counts.
  if (m_ended)
    return;
  m_ended = true;
  auto window = window_of(download);
  auto url = download_url(download);
  if (!window || !url)
    return;
  DownloadEvent event =
      DownloadFinished{.url = std::move(*url), .path = std::nullopt, .success = success};
  (void)window->report_download(event);
}

void TrackedDownload::remove_partial_file() {
  if (!m_destination)
    return;
  std::error_code ignored;
  std::filesystem::remove(*m_destination, ignored);
  m_destination.reset();
}

}  // namespace

DownloadGlue::DownloadGlue(WebKitNetworkSession* session, FatalSink& fatal_sink,
                           WindowLookup lookup)
    : m_session(session), m_fatal_sink(fatal_sink), m_lookup(std::move(lookup)) {
  g_signal_connect(m_session, "download-started",
                   G_CALLBACK(+[](WebKitNetworkSession*, WebKitDownload* download, gpointer self) {
                     auto* glue = static_cast<DownloadGlue*>(self);
                     guarded(glue->m_fatal_sink, [&] { glue->on_download_started(download); });
                   }),
                   this);
}

DownloadGlue::~DownloadGlue() {
  g_signal_handlers_disconnect_by_data(m_session, this);
}

void DownloadGlue::on_download_started(WebKitDownload* download) {
  auto* tracked = new TrackedDownload(m_fatal_sink, m_lookup);
  g_object_set_data_full(
      G_OBJECT(download), "zelto-tracked-download", tracked,
      +[](gpointer data) { delete static_cast<TrackedDownload*>(data); });
  g_signal_connect(download, "decide-destination",
                   G_CALLBACK(+[](WebKitDownload* d, const char* name, gpointer data) -> gboolean {
                     auto* t = static_cast<TrackedDownload*>(data);
                     return guarded(t->fatal_sink(), TRUE,
                                    [&] { return t->decide_destination(d, name); });
                   }),
                   tracked);
  g_signal_connect(download, "failed", G_CALLBACK(+[](WebKitDownload* d, GError*, gpointer data) {
                     auto* t = static_cast<TrackedDownload*>(data);
                     guarded(t->fatal_sink(), [&] { t->failed(d); });
                   }),
                   tracked);
  g_signal_connect(download, "finished", G_CALLBACK(+[](WebKitDownload* d, gpointer data) {
                     auto* t = static_cast<TrackedDownload*>(data);
                     guarded(t->fatal_sink(), [&] { t->finished(d); });
                   }),
                   tracked);
}

}  // namespace zelto::shell::gtk
