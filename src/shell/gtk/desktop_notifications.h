// The page's notifications on the desktop: each one the engine shows becomes a GNotification of
// the application, which GLib hands to the desktop's notification service. A click on one brings
// the window forward and fires the notification's click event in the page; the page closing it,
// or its window going away, withdraws it.
#pragma once

#include <gio/gio.h>
#include <webkit/webkit.h>

#include <cstdint>
#include <map>
#include <string>

#include "shell/fatal_guard.h"
#include "shell/gtk/glib_ptr.h"

namespace zelto::shell::gtk {

class DesktopNotifications {
 public:
  // The application action that a click on a notification activates, with the notification's
  // id as its parameter. GLib sends it back to the running application however the desktop
  // reports the click.
  static constexpr const char* kClickedAction = "notification-clicked";

  // Adds the click action to `application`, which must outlive this object. `icon_name` is the
  // icon the notifications show: the application's own.
  DesktopNotifications(GApplication* application, std::string icon_name, FatalSink& fatal_sink);
  // Withdraws every notification still shown.
  ~DesktopNotifications();
  DesktopNotifications(const DesktopNotifications&) = delete;
  DesktopNotifications& operator=(const DesktopNotifications&) = delete;

  // Shows `notification` of the page in `view` on the desktop (WebKitWebView::show-notification).
  void show(WebKitWebView* view, WebKitNotification* notification);
  // Withdraws the notifications of `view`, whose window is going away.
  void withdraw_all_of(WebKitWebView* view);
  // Withdraws every notification still shown: the application is ending.
  void withdraw_all();

 private:
  struct Shown {
    GObjectPtr<WebKitNotification> notification;
    GObjectPtr<WebKitWebView> view;
  };
  using ShownMap = std::map<std::string, Shown, std::less<>>;

  void on_clicked(std::string_view id);
  void on_closed(WebKitNotification* notification);
  ShownMap::iterator withdraw(ShownMap::iterator shown);

  GApplication* m_application;  // not owned; outlives this
  std::string m_icon_name;
  FatalSink& m_fatal_sink;
  GObjectPtr<GSimpleAction> m_clicked_action;
  ShownMap m_shown;  // by the GNotification's id
};

}  // namespace zelto::shell::gtk
