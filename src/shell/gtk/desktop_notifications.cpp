#include "shell/gtk/desktop_notifications.h"

#include <gtk/gtk.h>

#include <utility>

namespace zelto::shell::gtk {
namespace {

std::string notification_id(WebKitNotification* notification) {
  return "page-" + std::to_string(webkit_notification_get_id(notification));
}

}  // namespace

DesktopNotifications::DesktopNotifications(GApplication* application, std::string icon_name,
                                           FatalSink& fatal_sink)
    : m_application(application), m_icon_name(std::move(icon_name)), m_fatal_sink(fatal_sink) {
  m_clicked_action = adopt(g_simple_action_new(kClickedAction, G_VARIANT_TYPE_STRING));
  g_signal_connect(m_clicked_action.get(), "activate",
                   G_CALLBACK(+[](GSimpleAction*, GVariant* parameter, gpointer self) {
                     auto* n = static_cast<DesktopNotifications*>(self);
                     guarded(n->m_fatal_sink, [&] {
                       if (parameter != nullptr)
                         n->on_clicked(g_variant_get_string(parameter, nullptr));
                     });
                   }),
                   this);
  g_action_map_add_action(G_ACTION_MAP(m_application), G_ACTION(m_clicked_action.get()));
}

DesktopNotifications::~DesktopNotifications() {
  withdraw_all();
  g_action_map_remove_action(G_ACTION_MAP(m_application), kClickedAction);
  g_signal_handlers_disconnect_by_data(m_clicked_action.get(), this);
}

void DesktopNotifications::show(WebKitWebView* view, WebKitNotification* notification) {
  const std::string id = notification_id(notification);
  GObjectPtr<GNotification> desktop =
      adopt(g_notification_new(webkit_notification_get_title(notification)));
  const char* body = webkit_notification_get_body(notification);
  if (body != nullptr && *body != '\0')
    g_notification_set_body(desktop.get(), body);
  GObjectPtr<GIcon> icon = adopt(g_themed_icon_new(m_icon_name.c_str()));
  g_notification_set_icon(desktop.get(), icon.get());
  g_notification_set_default_action_and_target_value(desktop.get(),
                                                     (std::string("app.") + kClickedAction).c_str(),
                                                     g_variant_new_string(id.c_str()));

  if (!m_shown.contains(id)) {
    // The engine closes a notification when the page calls close(), when another one with its tag
    // replaces it, and when the page goes away.
    g_signal_connect(notification, "closed",
                     G_CALLBACK(+[](WebKitNotification* closed, gpointer self) {
                       auto* n = static_cast<DesktopNotifications*>(self);
                       guarded(n->m_fatal_sink, [&] { n->on_closed(closed); });
                     }),
                     this);
    m_shown.emplace(id, Shown{retain(notification), retain(view)});
  }
  // The same id again replaces what the desktop shows.
  g_application_send_notification(m_application, id.c_str(), desktop.get());
}

void DesktopNotifications::withdraw_all_of(WebKitWebView* view) {
  for (auto it = m_shown.begin(); it != m_shown.end();) {
    it = it->second.view.get() == view ? withdraw(it) : std::next(it);
  }
}

void DesktopNotifications::withdraw_all() {
  for (auto it = m_shown.begin(); it != m_shown.end();)
    it = withdraw(it);
}

void DesktopNotifications::on_clicked(std::string_view id) {
  auto it = m_shown.find(id);
  if (it == m_shown.end())
    return;
  // The window first, so that the page's click handler runs in a window that has the focus (and
  // may call window.focus() itself). A click brings a minimized window back as well: the user
  // asked to see what the notification is about.
  GtkRoot* root = gtk_widget_get_root(GTK_WIDGET(it->second.view.get()));
  if (root != nullptr && GTK_IS_WINDOW(root))
    gtk_window_present(GTK_WINDOW(root));
  webkit_notification_clicked(it->second.notification.get());
}

void DesktopNotifications::on_closed(WebKitNotification* notification) {
  auto it = m_shown.find(notification_id(notification));
  if (it != m_shown.end())
    withdraw(it);
}

DesktopNotifications::ShownMap::iterator DesktopNotifications::withdraw(ShownMap::iterator shown) {
  g_signal_handlers_disconnect_by_data(shown->second.notification.get(), this);
  g_application_withdraw_notification(m_application, shown->first.c_str());
  return m_shown.erase(shown);
}

}  // namespace zelto::shell::gtk
