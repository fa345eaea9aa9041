#include "shell/gtk/gtk_web_window.h"

#include <string_view>
#include <utility>

#include "shell/bridge.h"
#include "shell/gtk/gtk_downloads.h"
#include "shell/gtk/page_scripts.h"
#include "shell/gtk/page_shortcuts.h"
#include "shell/gtk/response_header.h"
#include "shell/gtk/window_icon.h"
#include "shell/gtk/window_placement.h"
#include "shell/web_view_decisions.h"

namespace zelto::shell::gtk {
namespace {

// The name of the page-to-native channel: window.webkit.messageHandlers.zelto.postMessage(...)
// returns a promise that settles with the shell's answer.
constexpr const char* kBridgeChannel = "zelto";

// Makes Notification.requestPermission() answer a decided permission at once (see the script).
constexpr const char* kNotificationPermissionScript = "/zelto/shell/notification-permission.js";

std::string request_uri(WebKitURIRequest* request) {
  const char* uri = request != nullptr ? webkit_uri_request_get_uri(request) : nullptr;
  return uri != nullptr ? uri : "";
}

// The command a bridge message names: {cmd: "..."} or a bare string.
std::string bridge_command(JSCValue* message) {
  GObjectPtr<JSCValue> name;
  if (jsc_value_is_object(message)) {
    name = adopt(jsc_value_object_get_property(message, "cmd"));
  } else {
    name = retain(message);
  }
  if (!name || !jsc_value_is_string(name.get()))
    return "";
  GCharPtr text(jsc_value_to_string(name.get()));
  return to_string(text);
}

// Turns an engine feature on or off by its identifier; one this engine does not have is left.
void set_feature(WebKitSettings* settings, std::string_view identifier, bool enabled) {
  WebKitFeatureList* features = webkit_settings_get_all_features();
  for (gsize i = 0; i < webkit_feature_list_get_length(features); ++i) {
    WebKitFeature* feature = webkit_feature_list_get(features, i);
    if (identifier == webkit_feature_get_identifier(feature))
      webkit_settings_set_feature_enabled(settings, feature, enabled ? TRUE : FALSE);
  }
  webkit_feature_list_unref(features);
}

bool same_origin(const url::Url& page, const url::Url& frontend) {
  return page.scheme() == frontend.scheme() &&
         page.serialized_host() == frontend.serialized_host() && page.port() == frontend.port();
}

}  // namespace

GtkWebWindow::GtkWebWindow(WindowDescription description, WindowHost host)
    : m_description(std::move(description)), m_host(std::move(host)) {
  m_content_manager = adopt(webkit_user_content_manager_new());
  webkit_user_content_manager_register_script_message_handler_with_reply(m_content_manager.get(),
                                                                         kBridgeChannel, nullptr);
  g_signal_connect(m_content_manager.get(), "script-message-with-reply-received::zelto",
                   G_CALLBACK(+[](WebKitUserContentManager*, JSCValue* message,
                                  WebKitScriptMessageReply* reply, gpointer self) -> gboolean {
                     auto* window = static_cast<GtkWebWindow*>(self);
                     guarded(window->m_host.fatal_sink,
                             [&] { window->on_bridge_message(message, reply); });
                     return TRUE;
                   }),
                   this);
  m_download_clicks.emplace(m_content_manager.get(), m_host.fatal_sink);
  add_page_script(m_content_manager.get(), kNotificationPermissionScript, nullptr);

  auto settings = adopt(webkit_settings_new());
  webkit_settings_set_enable_developer_extras(settings.get(), FALSE);
  // Without this the engine drops a request for a new window that does not come straight from a
  // click (a timer, or after an await) before asking anyone, and the new-window hook, which hands
  // every such request to the default application and opens no window, never hears of it.
  webkit_settings_set_javascript_can_open_windows_automatically(settings.get(), TRUE);
  // A click on a link opens a connection to its host before the navigation is decided, and
  // <link rel=preconnect|dns-prefetch> reach hosts the page never loads from. The window loads
  // only the service host and hands every other to the browser, so both would only tell other
  // hosts that the user is here.
  for (const char* feature : {"LinkPreconnect", "LinkDNSPrefetch"})
    set_feature(settings.get(), feature, false);
  if (m_host.software_gl) {
    // Composited, every frame of the page is redrawn whole with GL; on the CPU that is seconds of
    // work for a fading scrollbar. Without compositing only the changed parts are painted.
    webkit_settings_set_hardware_acceleration_policy(settings.get(),
                                                     WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  }

  m_view = WEBKIT_WEB_VIEW(g_object_new(
      WEBKIT_TYPE_WEB_VIEW, "web-context", m_host.web_context, "network-session", m_host.session,
      "user-content-manager", m_content_manager.get(), "settings", settings.get(), nullptr));
  m_view_ref = retain(m_view);
  gtk_widget_set_vexpand(GTK_WIDGET(m_view), TRUE);
  gtk_widget_set_hexpand(GTK_WIDGET(m_view), TRUE);
  if (m_description.min_inner_size) {
    gtk_widget_set_size_request(GTK_WIDGET(m_view),
                                static_cast<int>(m_description.min_inner_size->width),
                                static_cast<int>(m_description.min_inner_size->height));
  }

  m_recovery.emplace(m_view, m_host.fatal_sink);
  m_zoom.emplace(m_view, m_host.zoom_settings_file);
  m_permissions.emplace(m_view, m_host.context.frontend_url, m_host.fatal_sink);

  g_signal_connect(m_view, "decide-policy",
                   G_CALLBACK(+[](WebKitWebView*, WebKitPolicyDecision* decision,
                                  WebKitPolicyDecisionType type, gpointer self) -> gboolean {
                     auto* window = static_cast<GtkWebWindow*>(self);
                     return guarded(window->m_host.fatal_sink, FALSE,
                                    [&] { return window->on_decide_policy(decision, type); });
                   }),
                   this);
  g_signal_connect(
      m_view, "create",
      G_CALLBACK(+[](WebKitWebView*, WebKitNavigationAction* action, gpointer self) -> GtkWidget* {
        auto* window = static_cast<GtkWebWindow*>(self);
        return guarded(window->m_host.fatal_sink, static_cast<GtkWidget*>(nullptr),
                       [&] { return window->on_create(action); });
      }),
      this);
  g_signal_connect(m_view, "load-changed",
                   G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer self) {
                     auto* window = static_cast<GtkWebWindow*>(self);
                     guarded(window->m_host.fatal_sink, [&] { window->on_load_changed(event); });
                   }),
                   this);
  g_signal_connect(m_view, "show-notification",
                   G_CALLBACK(+[](WebKitWebView* view, WebKitNotification* notification,
                                  gpointer self) -> gboolean {
                     auto* window = static_cast<GtkWebWindow*>(self);
                     // Handled, or (after an exception) left to WebKit's own way of showing it.
                     return guarded(window->m_host.fatal_sink, FALSE, [&] {
                       window->m_host.notifications.show(view, notification);
                       return TRUE;
                     });
                   }),
                   this);
}

GtkWebWindow::~GtkWebWindow() {
  g_signal_handlers_disconnect_by_data(m_content_manager.get(), this);
  if (!m_destroyed) {
    g_signal_handlers_disconnect_by_data(m_view, this);
    if (m_window != nullptr) {
      g_signal_handlers_disconnect_by_data(m_window, this);
      gtk_window_destroy(m_window);
    }
  }
}

void GtkWebWindow::show_and_load() {
  // Loading first starts the web process (sandbox, bus proxy, engine start-up: the longest part of
  // the way to the first request), which then boots on another core while the window around the
  // view is built, realized and mapped. Nothing the load reports can arrive before the main loop
  // runs again, by which time every handler is in place.
  webkit_web_view_load_uri(m_view, m_description.url.href().c_str());
  build_window();
  gtk_window_present(m_window);
}

void GtkWebWindow::build_window() {
  m_window = GTK_WINDOW(gtk_application_window_new(m_host.application));
  gtk_window_set_title(m_window, m_description.title.c_str());
  gtk_window_set_icon_name(m_window, m_host.context.identifier.c_str());
  use_window_icon(m_window, m_host.context.window_icon);
  centre_when_realized(m_window);

  // The menu bar sits above the web view inside the window, so the sizes asked for apply to the
  // web view's own area.
  GtkWidget* layout = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  GtkWidget* menu_bar = gtk_popover_menu_bar_new_from_model(m_host.menu_bar);
  gtk_box_append(GTK_BOX(layout), menu_bar);
  gtk_box_append(GTK_BOX(layout), GTK_WIDGET(m_view));
  gtk_window_set_child(m_window, layout);
  add_page_shortcuts(m_window, m_view, *m_recovery, *m_zoom);

  if (m_description.inner_size) {
    const int width = static_cast<int>(m_description.inner_size->width);
    int menu_height = 0;
    gtk_widget_measure(menu_bar, GTK_ORIENTATION_VERTICAL, width, nullptr, &menu_height, nullptr,
                       nullptr);
    gtk_window_set_default_size(m_window, width,
                                static_cast<int>(m_description.inner_size->height) + menu_height);
  }

  g_signal_connect(m_window, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer self) {
                     auto* window = static_cast<GtkWebWindow*>(self);
                     guarded(window->m_host.fatal_sink, [&] { window->on_destroy(); });
                   }),
                   this);
}

Result<> GtkWebWindow::eval(std::string script) {
  if (m_destroyed)
    return fail("the window is closed");
  // Before the first commit a script would run in the document that is being replaced.
  if (!m_committed) {
    m_held_scripts.push_back(std::move(script));
    return {};
  }
  webkit_web_view_evaluate_javascript(m_view, script.c_str(), static_cast<gssize>(script.size()),
                                      nullptr, nullptr, nullptr, nullptr, nullptr);
  return {};
}

bool GtkWebWindow::is_visible() const {
  return !m_destroyed && m_window != nullptr && gtk_widget_get_visible(GTK_WIDGET(m_window));
}

bool GtkWebWindow::is_minimized() const {
  if (m_window == nullptr)
    return false;
  GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(m_window));
  return surface != nullptr && GDK_IS_TOPLEVEL(surface) &&
         (gdk_toplevel_get_state(GDK_TOPLEVEL(surface)) & GDK_TOPLEVEL_STATE_MINIMIZED) != 0;
}

Result<> GtkWebWindow::set_focus() {
  if (m_destroyed)
    return fail("the window is closed");
  if (is_visible() && !is_minimized())
    gtk_window_present(m_window);
  return {};
}

bool GtkWebWindow::report_download(DownloadEvent& event) {
  if (!m_description.download_hook)
    return true;
  return m_description.download_hook(*this, event);
}

gboolean GtkWebWindow::on_decide_policy(WebKitPolicyDecision* decision,
                                        WebKitPolicyDecisionType type) {
  switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION:
      return decide_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION: {
      // A download link that targets a new window downloads, as it would in a browser.
      WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
          WEBKIT_NAVIGATION_POLICY_DECISION(decision));
      auto target = url::parse(request_uri(webkit_navigation_action_get_request(action)));
      if (target && download_instead(decision, action, *target))
        return TRUE;
      // Let it through to "create", where the new-window hook answers every kind of request
      // (links, forms and window.open) in one place.
      webkit_policy_decision_use(decision);
      return TRUE;
    }
    case WEBKIT_POLICY_DECISION_TYPE_RESPONSE: {
      // An attachment is saved whatever its type; anything else is shown when the web view can
      // show its type and saved when it cannot.
      auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
      // Every window here can save: without a download hook a download simply proceeds.
      switch (
          answer_response(webkit_response_policy_decision_is_mime_type_supported(response) != FALSE,
                          response_header(webkit_response_policy_decision_get_response(response),
                                          "Content-Disposition"),
                          Downloads::available)) {
        case ResponseAnswer::show:
          webkit_policy_decision_use(decision);
          break;
        case ResponseAnswer::download:
          webkit_policy_decision_download(decision);
          break;
        case ResponseAnswer::cancel:
          webkit_policy_decision_ignore(decision);
          break;
      }
      return TRUE;
    }
  }
  return FALSE;
}

bool GtkWebWindow::decide_navigation_action(WebKitNavigationPolicyDecision* decision) {
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(decision);
  const std::string target_text = request_uri(webkit_navigation_action_get_request(action));
  auto target = url::parse(target_text);
  if (target && download_instead(WEBKIT_POLICY_DECISION(decision), action, *target))
    return TRUE;
  if (!target || !m_description.navigation_hook || m_description.navigation_hook(*target)) {
    webkit_policy_decision_use(WEBKIT_POLICY_DECISION(decision));
  } else {
    webkit_policy_decision_ignore(WEBKIT_POLICY_DECISION(decision));
  }
  return TRUE;
}

bool GtkWebWindow::download_instead(WebKitPolicyDecision* decision, WebKitNavigationAction* action,
                                    const url::Url& target) {
  if (webkit_navigation_action_get_navigation_type(action) != WEBKIT_NAVIGATION_TYPE_LINK_CLICKED)
    return false;
  auto click = m_download_clicks->take(target);
  if (!click)
    return false;
  if (target.scheme() == "http" || target.scheme() == "https") {
    // Fetched afresh as the web view's own download. Left to the engine, a download link that
    // the server redirects to another origin fails there and comes back as a plain navigation to
    // the new address, with nothing to tell it from any other; our own download just follows the
    // redirect.
    webkit_policy_decision_ignore(decision);
    auto download = adopt(webkit_web_view_download_uri(m_view, target.href().c_str()));
    if (!click->proposed_name.empty())
      propose_download_name(download.get(), click->proposed_name);
    return true;
  }
  if (target.scheme() == "blob" || target.scheme() == "data") {
    // These exist only for the page that made them, and never redirect: the engine downloads
    // them, under the attribute's name.
    webkit_policy_decision_download(decision);
    return true;
  }
  // Nothing else is saved at a page's request (a file: address above all).
  return false;
}

GtkWidget* GtkWebWindow::on_create(WebKitNavigationAction* action) {
  // WebKit reports the requested size and position only on the new view, which is never made.
  ask_new_window(request_uri(webkit_navigation_action_get_request(action)), RequestedGeometry{},
                 &m_description.new_window_hook);
  // Every answer ends here: the application never supplies a second window.
  return nullptr;
}

void GtkWebWindow::on_load_changed(WebKitLoadEvent event) {
  if (event == WEBKIT_LOAD_FINISHED && m_host.on_first_load_finished) {
    std::exchange(m_host.on_first_load_finished, nullptr)();
    return;
  }
  if (event != WEBKIT_LOAD_COMMITTED || m_committed)
    return;
  m_committed = true;
  for (auto& script : std::exchange(m_held_scripts, {}))
    (void)eval(std::move(script));
}

void GtkWebWindow::on_bridge_message(JSCValue* message, WebKitScriptMessageReply* reply) {
  // The message does not say which frame sent it; the main document stands for the origin.
  const char* page_uri = webkit_web_view_get_uri(m_view);
  auto page = url::parse(page_uri != nullptr ? page_uri : "");
  const PageOrigin origin = page && same_origin(*page, m_host.context.frontend_url)
                                ? PageOrigin::application
                                : PageOrigin::foreign;
  const BridgeRefusal refusal =
      answer_bridge_request(m_host.context.permissions, origin, bridge_command(message));
  webkit_script_message_reply_return_error_message(reply, refusal.reason.c_str());
}

void GtkWebWindow::on_destroy() {
  m_destroyed = true;
  m_host.notifications.withdraw_all_of(m_view);
  g_signal_handlers_disconnect_by_data(m_view, this);
  g_signal_handlers_disconnect_by_data(m_window, this);
  if (m_host.on_destroyed)
    std::exchange(m_host.on_destroyed, nullptr)();
}

}  // namespace zelto::shell::gtk
