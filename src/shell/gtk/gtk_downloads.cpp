#include "shell/gtk/gtk_downloads.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "shell/download_names.h"
#include "shell/download_response.h"
#include "shell/gtk/response_header.h"

namespace zelto::shell::gtk {
namespace {

// Where a download carries the file name that a link's download attribute proposed.
constexpr const char* kProposedNameKey = "zelto-proposed-name";

// The folder the desktop names for downloads (XDG_DOWNLOAD_DIR in user-dirs.dirs, else in the
// environment), else Downloads in the home folder. Created when missing, as browsers do.
std::filesystem::path user_downloads_folder() {
  if (const char* named = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
      named != nullptr && g_path_is_absolute(named))
    return named;
  if (const char* named = g_getenv("XDG_DOWNLOAD_DIR");
      named != nullptr && g_path_is_absolute(named))
    return named;
  return downloads_folder();
}

std::string file_name_for(WebKitDownload* download, const char* suggested_name) {
  WebKitURIResponse* response = webkit_download_get_response(download);
  const char* from_server =
      response != nullptr ? webkit_uri_response_get_suggested_filename(response) : nullptr;
  const auto* proposed =
      static_cast<const char*>(g_object_get_data(G_OBJECT(download), kProposedNameKey));
  return download_file_name(
      suggested_name != nullptr ? suggested_name : "",
      from_server != nullptr && *from_server != '\0',
      proposed != nullptr ? std::optional<std::string_view>(proposed) : std::nullopt);
}

// WebKit writes a download to "<destination>.wkdownload" and moves it into place when it ends. A
// file already at that name is first renamed to "<destination>.wkdownload~", replacing whatever
// that name held, and a failed download deletes what it wrote there. So a destination is free
// only when those two names are free as well. (WebKitGTK 2.50's network process; drop this when
// WebKit opens its intermediate file exclusively.)
constexpr std::string_view kWebKitPartSuffixes[] = {".wkdownload", ".wkdownload~"};

bool webkit_part_names_taken(const std::filesystem::path& destination) {
  for (std::string_view suffix : kWebKitPartSuffixes) {
    std::error_code error;
    auto part = destination;
    part += suffix;
    // symlink_status: a dangling symbolic link takes the name too.
    if (std::filesystem::symlink_status(part, error).type() !=
        std::filesystem::file_type::not_found)
      return true;
  }
  return false;
}

// reserve_download_path, skipping every name whose intermediate names are taken. The names
// skipped stay reserved until the choice is made, so that the next try moves on past them.
Result<std::filesystem::path> reserve_for_webkit(const std::filesystem::path& folder,
                                                 const std::string& name) {
  std::vector<std::filesystem::path> skipped;
  auto release_skipped = [&] {
    for (const auto& path : skipped) {
      std::error_code ignored;
      std::filesystem::remove(path, ignored);
    }
  };
  for (;;) {
    auto reserved = reserve_download_path(folder, name);
    if (!reserved || !webkit_part_names_taken(*reserved)) {
      release_skipped();
      return reserved;
    }
    skipped.push_back(std::move(*reserved));
  }
}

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
  bool m_requested = false;  // the hook has seen the request, so it hears of the end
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
      reserve_for_webkit(user_downloads_folder(), file_name_for(download, suggested_name));
  if (!reserved) {
    webkit_download_cancel(download);
    return TRUE;
  }
  DownloadEvent event = DownloadRequested{.url = *url, .destination = *reserved};
  m_requested = true;
  if (!window->report_download(event)) {
    std::error_code ignored;
    std::filesystem::remove(*reserved, ignored);
    webkit_download_cancel(download);
    return TRUE;
  }
  // The destination holds the empty file reserved for this download, which WebKit replaces.
  webkit_download_set_allow_overwrite(download, TRUE);
  webkit_download_set_destination(download, reserved->c_str());
  m_destination = *reserved;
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
      response != nullptr && sent_unencoded(response_header(response, "Content-Encoding"))
          ? webkit_uri_response_get_content_length(response)
          : 0;
  const bool cut_short =
      expected > 0 && webkit_download_get_received_data_length(download) < expected;
  if (cut_short)
    remove_partial_file();
  report_end(download, !cut_short);
}

void TrackedDownload::report_end(WebKitDownload* download, bool success) {
  // "finished" follows "failed": only the first end counts. A download cancelled before the hook
  // saw it ends unheard.
  if (m_ended || !m_requested)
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

void propose_download_name(WebKitDownload* download, const std::string& name) {
  g_object_set_data_full(G_OBJECT(download), kProposedNameKey, g_strdup(name.c_str()), g_free);
}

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
