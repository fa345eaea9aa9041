// A GTK window hosting one WebKit web view, with the application's hooks wired to WebKit's
// decisions.
#pragma once

#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "shell/app_context.h"
#include "shell/fatal_guard.h"
#include "shell/gtk/desktop_notifications.h"
#include "shell/gtk/download_clicks.h"
#include "shell/gtk/glib_ptr.h"
#include "shell/gtk/page_recovery.h"
#include "shell/gtk/page_zoom_control.h"
#include "shell/gtk/permission_requests.h"
#include "shell/web_window.h"
#include "shell/window_builder.h"

namespace zelto::shell::gtk {

// What a window needs from the application that hosts it.
struct WindowHost {
  FatalSink& fatal_sink;
  const AppContext& context;
  WebKitNetworkSession* session;
  WebKitWebContext* web_context;  // shared by every window's page
  GtkApplication* application;
  GMenuModel* menu_bar;
  DesktopNotifications& notifications;
  std::filesystem::path zoom_settings_file;  // where the page zoom is kept between runs
  std::function<void()> on_destroyed;        // the window is gone; called once
  // The window's first page has finished loading (or failed to); called once.
  std::function<void()> on_first_load_finished;
  // GL here would be the CPU's (gl_probe.h): the page is painted without compositing.
  bool software_gl = false;
};

class GtkWebWindow final : public WebWindow {
 public:
  GtkWebWindow(WindowDescription description, WindowHost host);
  ~GtkWebWindow() override;
  GtkWebWindow(const GtkWebWindow&) = delete;
  GtkWebWindow& operator=(const GtkWebWindow&) = delete;

  const std::string& label() const override { return m_description.label; }
  Result<> eval(std::string script) override;
  Result<> set_focus() override;

  // Starts loading the window's address, then builds the window around the view and shows it.
  void show_and_load();

  GtkWindow* gtk_window() const { return m_window; }
  WebKitWebView* web_view() const { return m_view; }
  bool is_visible() const;
  bool is_minimized() const;

  // The download hook, for the download glue; answers as the hook does.
  bool report_download(DownloadEvent& event);

 private:
  void build_window();
  gboolean on_decide_policy(WebKitPolicyDecision* decision, WebKitPolicyDecisionType type);
  GtkWidget* on_create(WebKitNavigationAction* action);
  void on_load_changed(WebKitLoadEvent event);
  void on_bridge_message(JSCValue* message, WebKitScriptMessageReply* reply);
  void on_destroy();

  bool decide_navigation_action(WebKitNavigationPolicyDecision* decision);
  // Turns the navigation that a click on a download link started into a download, whatever its
  // host; false (and nothing decided) for every other navigation.
  bool download_instead(WebKitPolicyDecision* decision, WebKitNavigationAction* action,
                        const url::Url& target);

  WindowDescription m_description;
  WindowHost m_host;
  GtkWindow* m_window = nullptr;    // owned by GTK's list of toplevels until destroyed
  WebKitWebView* m_view = nullptr;  // owned by m_window
  // Our own reference: the window destroys its children before it emits "destroy", and the
  // handlers connected to the view are still to be disconnected then.
  GObjectPtr<WebKitWebView> m_view_ref;
  std::optional<PageRecovery> m_recovery;           // uses m_view_ref's view
  std::optional<PageZoomControl> m_zoom;            // uses m_view_ref's view
  std::optional<PermissionRequests> m_permissions;  // uses m_view_ref's view
  GObjectPtr<WebKitUserContentManager> m_content_manager;
  std::optional<DownloadClicks> m_download_clicks;  // uses m_content_manager
  bool m_committed = false;
  bool m_destroyed = false;
  std::vector<std::string> m_held_scripts;
};

}  // namespace zelto::shell::gtk
