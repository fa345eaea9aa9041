#include "shell/gtk/permission_requests.h"

#include "shell/gtk/glib_ptr.h"
#include "shell/page_permissions.h"

namespace zelto::shell::gtk {
namespace {

// What a request asks for; user media, which can ask for two things at once, apart.
PermissionKind kind_of(WebKitPermissionRequest* request) {
  if (WEBKIT_IS_NOTIFICATION_PERMISSION_REQUEST(request))
    return PermissionKind::notifications;
  if (WEBKIT_IS_GEOLOCATION_PERMISSION_REQUEST(request))
    return PermissionKind::geolocation;
  if (WEBKIT_IS_DEVICE_INFO_PERMISSION_REQUEST(request))
    return PermissionKind::media_device_info;
  if (WEBKIT_IS_POINTER_LOCK_PERMISSION_REQUEST(request))
    return PermissionKind::pointer_lock;
  if (WEBKIT_IS_CLIPBOARD_PERMISSION_REQUEST(request))
    return PermissionKind::clipboard_read;
  if (WEBKIT_IS_MEDIA_KEY_SYSTEM_PERMISSION_REQUEST(request))
    return PermissionKind::media_key_system;
  if (WEBKIT_IS_WEBSITE_DATA_ACCESS_PERMISSION_REQUEST(request))
    return PermissionKind::website_data_access;
  return PermissionKind::other;
}

bool is_granted(WebKitPermissionRequest* request, bool from_service) {
  const auto grants = [from_service](PermissionKind kind) {
    return answer_permission(kind, from_service) == PermissionAnswer::grant;
  };
  if (!WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request))
    return grants(kind_of(request));
  // getUserMedia() for camera and microphone at once is one request that needs both.
  auto* media = WEBKIT_USER_MEDIA_PERMISSION_REQUEST(request);
  if (webkit_user_media_permission_is_for_display_device(media))
    return grants(PermissionKind::display_capture);
  const bool video = webkit_user_media_permission_is_for_video_device(media);
  const bool audio = webkit_user_media_permission_is_for_audio_device(media);
  if (!video && !audio)
    return grants(PermissionKind::other);
  return (!video || grants(PermissionKind::camera)) &&
         (!audio || grants(PermissionKind::microphone));
}

auto parse_uri(const char* uri) {
  return url::parse(uri != nullptr ? uri : "");
}

}  // namespace

PermissionRequests::PermissionRequests(WebKitWebView* view, const url::Url& frontend,
                                       FatalSink& fatal_sink)
    : m_view(view),
      m_frontend(frontend),
      m_fatal_sink(fatal_sink),
      m_notification_origins{frontend.origin()} {
  g_signal_connect(
      m_view, "permission-request",
      G_CALLBACK(+[](WebKitWebView*, WebKitPermissionRequest* request, gpointer self) -> gboolean {
        auto* p = static_cast<PermissionRequests*>(self);
        return guarded(p->m_fatal_sink, FALSE, [&] {
          p->on_permission_request(request);
          return TRUE;
        });
      }),
      this);
  g_signal_connect(
      m_view, "query-permission-state",
      G_CALLBACK(+[](WebKitWebView*, WebKitPermissionStateQuery* query, gpointer self) -> gboolean {
        auto* p = static_cast<PermissionRequests*>(self);
        return guarded(p->m_fatal_sink, FALSE, [&] {
          p->on_query_permission_state(query);
          return TRUE;
        });
      }),
      this);
}

PermissionRequests::~PermissionRequests() {
  g_signal_handlers_disconnect_by_data(m_view, this);
}

void PermissionRequests::on_permission_request(WebKitPermissionRequest* request) {
  // A request does not say which frame asked: the page shown stands for it. WebKit asks only for
  // the top document: it refuses a frame of another origin itself (and frames of other hosts
  // never load in the window, the navigation policy hands them to the browser).
  const auto page = parse_uri(webkit_web_view_get_uri(m_view));
  const bool from_service = page && is_service_origin(*page, m_frontend);
  if (!is_granted(request, from_service)) {
    webkit_permission_request_deny(request);
    return;
  }
  if (WEBKIT_IS_NOTIFICATION_PERMISSION_REQUEST(request))
    m_notification_origins.insert(page->origin());
  webkit_permission_request_allow(request);
}

void PermissionRequests::on_query_permission_state(WebKitPermissionStateQuery* query) {
  WebKitSecurityOrigin* origin = webkit_permission_state_query_get_security_origin(query);
  GCharPtr origin_text(origin != nullptr ? webkit_security_origin_to_string(origin) : nullptr);
  const auto asking = parse_uri(origin_text.get());
  const bool from_service = asking && is_service_origin(*asking, m_frontend);
  const PermissionKind kind = permission_kind_named(webkit_permission_state_query_get_name(query));
  WebKitPermissionState state = WEBKIT_PERMISSION_STATE_DENIED;
  if (answer_permission(kind, from_service) == PermissionAnswer::grant) {
    // Granted as soon as the page asks, without a dialog; until then the engine holds it
    // undecided, and the answer says the same as Notification.permission.
    state =
        kind != PermissionKind::notifications || m_notification_origins.contains(asking->origin())
            ? WEBKIT_PERMISSION_STATE_GRANTED
            : WEBKIT_PERMISSION_STATE_PROMPT;
  }
  webkit_permission_state_query_finish(query, state);
}

}  // namespace zelto::shell::gtk
