// The application on GTK 4 and WebKitGTK: GtkApplication drives the loop, owns the windows and
// receives the URLs the system opens with the application.
#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "launch/launch_arguments.h"
#include "launch/launch_uris.h"
#include "shell/app.h"
#include "shell/default_menu.h"
#include "shell/fatal_guard.h"
#include "shell/gtk/desktop_notifications.h"
#include "shell/gtk/gio_opener.h"
#include "shell/gtk/gl_probe.h"
#include "shell/gtk/glib_ptr.h"
#include "shell/gtk/gtk_downloads.h"
#include "shell/gtk/gtk_menu.h"
#include "shell/gtk/gtk_web_window.h"
#include "shell/gtk/shell_module.h"
#include "shell/gtk/spell_checking.h"
#include "shell/window_builder.h"

namespace zelto::shell {
namespace gtk {
namespace {

constexpr std::string_view kSetupFailurePrefix =
    "Failed to setup app: error encountered during setup hook: ";

// How often a page process measures its own memory (WebKit's default is 30 s).
constexpr double kMemoryPollSeconds = 60;

class GtkRuntime final : public Runtime, public App, public FatalSink {
 public:
  GtkRuntime(Builder builder, AppContext context, bool software_gl,
             std::vector<HandedDownVariable> handed_down)
      : m_context(std::move(context)),
        m_state(builder.take_state()),
        m_setup(builder.take_setup()),
        m_settings(builder.settings()),
        m_opener(builder.opener()
                     ? std::unique_ptr<Opener>(std::make_unique<GioOpener>(std::move(handed_down)))
                     : std::make_unique<RefusingOpener>("no opener registered")),
        m_software_gl(software_gl) {}

  ~GtkRuntime() override {
    if (m_spell_checking_source != 0)
      g_source_remove(m_spell_checking_source);
  }
  GtkRuntime(const GtkRuntime&) = delete;
  GtkRuntime& operator=(const GtkRuntime&) = delete;

  Result<> start() {
    GtkApplication* application =
        gtk_application_new(m_context.identifier.c_str(), G_APPLICATION_HANDLES_OPEN);
    if (application == nullptr)
      return fail("cannot create the application object");
    m_app = adopt(application);
    m_notifications = std::make_unique<DesktopNotifications>(G_APPLICATION(m_app.get()),
                                                             m_context.identifier, *this);
    gtk_window_set_default_icon_name(m_context.identifier.c_str());
    g_set_application_name(m_context.product_name.c_str());

    connect("startup", G_CALLBACK(+[](GApplication*, gpointer self) {
              auto* runtime = static_cast<GtkRuntime*>(self);
              guarded(*runtime, [&] { runtime->on_startup(); });
            }));
    connect("activate", G_CALLBACK(+[](GApplication*, gpointer self) {
              auto* runtime = static_cast<GtkRuntime*>(self);
              guarded(*runtime, [&] { runtime->on_activate(); });
            }));
    connect("open",
            G_CALLBACK(+[](GApplication*, GFile** files, gint count, gchar*, gpointer self) {
              auto* runtime = static_cast<GtkRuntime*>(self);
              guarded(*runtime, [&] { runtime->on_open(files, count); });
            }));
    // Whatever way the application ends, what it still shows on the desktop goes with it. GLib
    // sends what is queued on the bus after this, before g_application_run returns.
    connect("shutdown", G_CALLBACK(+[](GApplication*, gpointer self) {
              auto* runtime = static_cast<GtkRuntime*>(self);
              guarded(*runtime, [&] { runtime->m_notifications->withdraw_all(); });
            }));

    // Registering runs "startup", which installs the menu bar.
    GErrorPtr error;
    if (!g_application_register(G_APPLICATION(m_app.get()), nullptr, GErrorOut(error))) {
      return fail(message_of(error));
    }
    return {};
  }

  // Runtime
  std::shared_ptr<WebWindow> get_window(std::string_view label) override {
    auto it = m_windows.find(label);
    return it == m_windows.end() ? nullptr : it->second;
  }

  Result<std::shared_ptr<WebWindow>> build_window(WindowDescription description) override {
    if (m_windows.contains(description.label))
      return fail("a window labelled " + description.label + " exists");
    WebKitNetworkSession* session = network_session();
    WebKitWebContext* web_context = shared_web_context();
    const std::string label = description.label;
    auto window = std::make_shared<GtkWebWindow>(
        std::move(description),
        WindowHost{.fatal_sink = *this,
                   .context = m_context,
                   .session = session,
                   .web_context = web_context,
                   .application = m_app.get(),
                   .menu_bar = G_MENU_MODEL(m_menu_bar.get()),
                   .notifications = *m_notifications,
                   .zoom_settings_file = settings_file(),
                   .on_destroyed = [this, label] { on_window_destroyed(label); },
                   .on_first_load_finished = [this] { enable_spell_checking_soon(); },
                   .software_gl = m_software_gl});
    m_windows.emplace(label, window);
    window->show_and_load();
    return window;
  }

  Opener& opener() override { return *m_opener; }
  ManagedState& managed_state() override { return m_state; }
  const AppContext& context() const override { return m_context; }

  // App
  AppHandle handle() override { return AppHandle(*this); }

  [[noreturn]] void run(RunEventHandler handler) override {
    m_handler = std::move(handler);
    // GApplication would read options from the arguments (--help, --gapplication-service, and an
    // error for any other): it gets the program name alone, and every argument becomes a URI here
    // exactly as a second launch hands it over.
    std::vector<std::string> arguments = launch::launch_arguments();
    std::error_code no_folder;
    const std::string working_folder = std::filesystem::current_path(no_folder).string();
    for (std::size_t i = 1; i < arguments.size(); ++i)
      m_launch_uris.push_back(launch::uri_for_launch_argument(arguments[i], working_folder));
    std::string program = arguments.empty() ? std::string("zelto") : arguments.front();
    char* argv[] = {program.data(), nullptr};
    const int status = g_application_run(G_APPLICATION(m_app.get()), 1, argv);
    if (m_fatal) {
      std::fprintf(stderr, "%s\n", m_fatal->c_str());
      std::_Exit(101);
    }
    dispatch(ExitEvent{.code = status});
    std::exit(m_fatal ? 101 : status);
  }

  // FatalSink: stop the loop now, report once it has returned.
  void fatal(std::string message) override {
    if (!m_fatal)
      m_fatal = std::move(message);
    if (m_app)
      g_application_quit(G_APPLICATION(m_app.get()));
  }

 private:
  void connect(const char* signal, GCallback callback) {
    g_signal_connect(m_app.get(), signal, callback, this);
  }

  void on_startup() {
    const char* name = g_get_application_name();
    auto bar = menu::default_menu_bar(
        m_context.product_name, m_context.version,
        name != nullptr ? std::optional<std::string_view>(name) : std::nullopt);
    m_about = bar.about;
    if (m_settings.default_menu) {
      m_menu_bar = install_menu_bar(m_app.get(), bar, [this](menu::Action action) {
        guarded(*this, [&] { perform(action); });
      });
    } else {
      m_menu_bar = adopt(g_menu_new());
    }
  }

  void on_activate() {
    if (!m_ready && !m_launch_uris.empty()) {
      // The launch's own activation, standing in for the "open" its arguments would have made.
      std::vector<GObjectPtr<GFile>> files;
      std::vector<GFile*> list;
      for (const auto& uri : std::exchange(m_launch_uris, {})) {
        files.push_back(adopt(g_file_new_for_uri(uri.c_str())));
        list.push_back(files.back().get());
      }
      on_open(list.data(), static_cast<int>(list.size()));
      return;
    }
    if (!m_ready) {
      become_ready();
      return;
    }
    // Launched again without a URL while running.
    GtkWebWindow* visible = visible_window();
    dispatch(ReopenEvent{.has_visible_windows = visible != nullptr});
    if (visible != nullptr)
      gtk_window_present(visible->gtk_window());
  }

  void on_open(GFile** files, int count) {
    OpenedUrlsEvent event;
    for (int i = 0; i < count; ++i) {
      GCharPtr uri(g_file_get_uri(files[i]));
      if (auto parsed = url::parse(to_string(uri)))
        event.urls.push_back(std::move(*parsed));
    }
    dispatch(RunEvent(std::move(event)));
    if (!m_ready)
      become_ready();
  }

  void become_ready() {
    m_ready = true;
    if (m_setup) {
      AppHandle app = handle();
      auto result = m_setup(app);
      if (!result) {
        fatal(std::string(kSetupFailurePrefix) + result.error().message);
        return;
      }
    }
    dispatch(ReadyEvent{});
  }

  void on_window_destroyed(const std::string& label) {
    // The window object is still on the stack of its own signal handler: release it later.
    auto node = m_windows.extract(label);
    if (!node.empty()) {
      auto* keep = new std::shared_ptr<GtkWebWindow>(std::move(node.mapped()));
      g_idle_add_full(
          G_PRIORITY_HIGH_IDLE, +[](gpointer) { return G_SOURCE_REMOVE; }, keep,
          +[](gpointer data) { delete static_cast<std::shared_ptr<GtkWebWindow>*>(data); });
    }
    if (!m_windows.empty() || m_quitting)
      return;
    dispatch(ExitRequestedEvent{});
  }

  void perform(menu::Action action) {
    GtkWebWindow* window = active_window();
    switch (action) {
      case menu::Action::about:
        show_about(window);
        break;
      case menu::Action::quit:
        m_quitting = true;
        g_application_quit(G_APPLICATION(m_app.get()));
        break;
      case menu::Action::close_window:
        if (window != nullptr)
          gtk_window_close(window->gtk_window());
        break;
      case menu::Action::hide:  // no application hiding here: the nearest is minimizing
      case menu::Action::minimize:
        if (window != nullptr)
          gtk_window_minimize(window->gtk_window());
        break;
      case menu::Action::zoom:
        if (window == nullptr)
          break;
        if (gtk_window_is_maximized(window->gtk_window())) {
          gtk_window_unmaximize(window->gtk_window());
        } else {
          gtk_window_maximize(window->gtk_window());
        }
        break;
      case menu::Action::toggle_full_screen:
        if (window == nullptr)
          break;
        if (gtk_window_is_fullscreen(window->gtk_window())) {
          gtk_window_unfullscreen(window->gtk_window());
        } else {
          gtk_window_fullscreen(window->gtk_window());
        }
        break;
      case menu::Action::undo:
        edit(window, WEBKIT_EDITING_COMMAND_UNDO);
        break;
      case menu::Action::redo:
        edit(window, WEBKIT_EDITING_COMMAND_REDO);
        break;
      case menu::Action::cut:
        edit(window, WEBKIT_EDITING_COMMAND_CUT);
        break;
      case menu::Action::copy:
        edit(window, WEBKIT_EDITING_COMMAND_COPY);
        break;
      case menu::Action::paste:
        edit(window, WEBKIT_EDITING_COMMAND_PASTE);
        break;
      case menu::Action::select_all:
        edit(window, WEBKIT_EDITING_COMMAND_SELECT_ALL);
        break;
      case menu::Action::services:
      case menu::Action::hide_others:
        break;
    }
  }

  static void edit(GtkWebWindow* window, const char* command) {
    if (window != nullptr)
      webkit_web_view_execute_editing_command(window->web_view(), command);
  }

  void show_about(GtkWebWindow* parent) {
    GtkWidget* dialog = gtk_about_dialog_new();
    auto* about = GTK_ABOUT_DIALOG(dialog);
    gtk_about_dialog_set_program_name(about, m_about.name.c_str());
    gtk_about_dialog_set_version(about, m_about.version.c_str());
    gtk_about_dialog_set_logo_icon_name(about, m_context.identifier.c_str());
    if (m_about.rights_notice)
      gtk_about_dialog_set_copyright(about, m_about.rights_notice->c_str());
    if (parent != nullptr) {
      gtk_window_set_transient_for(GTK_WINDOW(dialog), parent->gtk_window());
      gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
    }
    gtk_window_set_hide_on_close(GTK_WINDOW(dialog), FALSE);
    gtk_window_present(GTK_WINDOW(dialog));
  }

  GtkWebWindow* active_window() {
    GtkWindow* active = gtk_application_get_active_window(m_app.get());
    for (auto& [label, window] : m_windows) {
      if (window->gtk_window() == active)
        return window.get();
    }
    return m_windows.empty() ? nullptr : m_windows.begin()->second.get();
  }

  GtkWebWindow* visible_window() {
    for (auto& [label, window] : m_windows) {
      if (window->is_visible() && !window->is_minimized())
        return window.get();
    }
    return nullptr;
  }

  WebKitNetworkSession* network_session() {
    if (m_session)
      return m_session.get();
    // Cookies, local storage and caches persist under the identifier, so a login survives a
    // restart of the application.
    GCharPtr data_dir(
        g_build_filename(g_get_user_data_dir(), m_context.identifier.c_str(), nullptr));
    GCharPtr cache_dir(
        g_build_filename(g_get_user_cache_dir(), m_context.identifier.c_str(), nullptr));
    m_session = adopt(webkit_network_session_new(data_dir.get(), cache_dir.get()));
    GCharPtr cookies(g_build_filename(data_dir.get(), "cookies.sqlite", nullptr));
    webkit_cookie_manager_set_persistent_storage(
        webkit_network_session_get_cookie_manager(m_session.get()), cookies.get(),
        WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
    m_downloads = std::make_unique<DownloadGlue>(
        m_session.get(), *this, [this](WebKitWebView* view) -> std::shared_ptr<GtkWebWindow> {
          for (auto& [label, window] : m_windows) {
            if (window->web_view() == view)
              return window;
          }
          return nullptr;
        });
    return m_session.get();
  }

  // The one settings file of the application's own: what the user chose (the page zoom).
  std::filesystem::path settings_file() const {
    return std::filesystem::path(g_get_user_config_dir()) / m_context.identifier / "settings.ini";
  }

  // What the pages of every window share, made before the first page loads.
  WebKitWebContext* shared_web_context() {
    if (m_web_context)
      return m_web_context.get();
    // Each page process measures its own memory on a timer, to free caches when it grows past
    // WebKit's thresholds (a third, then a half, of the machine's memory up to 3 GB: far above what
    // the service's page takes). A measurement reads all of /proc/self/smaps, about 13 ms of CPU,
    // and is most of what a window out of sight costs. A low memory of the whole system does not
    // wait for this poll: the UI process watches it and tells the page processes.
    using MemorySettings = std::unique_ptr<WebKitMemoryPressureSettings,
                                           decltype(&webkit_memory_pressure_settings_free)>;
    MemorySettings memory(webkit_memory_pressure_settings_new(),
                          &webkit_memory_pressure_settings_free);
    webkit_memory_pressure_settings_set_poll_interval(memory.get(), kMemoryPollSeconds);
    m_web_context = adopt(WEBKIT_WEB_CONTEXT(
        g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "memory-pressure-settings", memory.get(), nullptr)));
    // The service may show notifications from its first page on, without a request and without a
    // prompt: Notification.permission reads "granted" there at once. Each page process gets the
    // list when it starts.
    g_signal_connect(m_web_context.get(), "initialize-notification-permissions",
                     G_CALLBACK(+[](WebKitWebContext* web_context, gpointer self) {
                       auto* runtime = static_cast<GtkRuntime*>(self);
                       guarded(*runtime,
                               [&] { runtime->initialize_notification_permissions(web_context); });
                     }),
                     this);
    return m_web_context.get();
  }

  // Loading a dictionary takes the main thread for 50-100 ms: not while the first page is on its
  // way, but once it is shown and before the user can have started to write.
  void enable_spell_checking_soon() {
    if (m_spell_checking_source != 0 || m_spell_checking_enabled)
      return;
    m_spell_checking_source = g_idle_add_full(
        G_PRIORITY_LOW,
        +[](gpointer self) -> gboolean {
          auto* runtime = static_cast<GtkRuntime*>(self);
          runtime->m_spell_checking_source = 0;
          runtime->m_spell_checking_enabled = true;
          guarded(*runtime, [&] { enable_spell_checking(runtime->shared_web_context()); });
          return G_SOURCE_REMOVE;
        },
        this, nullptr);
  }

  void initialize_notification_permissions(WebKitWebContext* context) {
    WebKitSecurityOrigin* service =
        webkit_security_origin_new_for_uri(m_context.frontend_url.href().c_str());
    GList* allowed = g_list_append(nullptr, service);
    webkit_web_context_initialize_notification_permissions(context, allowed, nullptr);
    g_list_free(allowed);
    webkit_security_origin_unref(service);
  }

  void dispatch(RunEvent event) {
    if (!m_handler)
      return;
    AppHandle app = handle();
    guarded(*this, [&] { m_handler(app, event); });
  }

  AppContext m_context;
  ManagedState m_state;
  SetupRoutine m_setup;
  AppSettings m_settings;
  std::unique_ptr<Opener> m_opener;
  bool m_software_gl = false;
  RunEventHandler m_handler;
  std::vector<std::string> m_launch_uris;  // of the launch's arguments, until it activates
  GObjectPtr<GtkApplication> m_app;
  GObjectPtr<GMenu> m_menu_bar;
  menu::AboutData m_about;
  GObjectPtr<WebKitNetworkSession> m_session;
  std::unique_ptr<DownloadGlue> m_downloads;
  std::unique_ptr<DesktopNotifications> m_notifications;
  GObjectPtr<WebKitWebContext> m_web_context;
  guint m_spell_checking_source = 0;
  bool m_spell_checking_enabled = false;
  std::map<std::string, std::shared_ptr<GtkWebWindow>, std::less<>> m_windows;
  std::optional<std::string> m_fatal;
  bool m_ready = false;
  bool m_quitting = false;
};

// WebKit asks GTK for GL once, to decide whether the page may be composited with it, and warns
// when GTK has none. With GTK's GL turned off on purpose (software rendering, where the page is
// drawn without compositing anyway) the warning says only what the shell chose: that one is not
// printed. Every other message takes GLib's default way.
void drop_notice_of_gtk_without_gl(const gchar* domain, GLogLevelFlags level, const gchar* message,
                                   gpointer) {
  // WebKit's own words; GTK's reason after the colon is translated.
  constexpr std::string_view kNotice =
      "Disabled hardware acceleration because GTK failed to initialize GL:";
  if (message != nullptr && std::string_view(message).starts_with(kNotice))
    return;
  g_log_default_handler(domain, level, message, nullptr);
}

// Opens the display and builds the application on GTK and WebKit: the launcher found no running
// instance to hand over to.
Result<std::unique_ptr<App>> start_first_instance(Builder&& builder, AppContext context) {
  // The program name becomes the window class that desktops match with the desktop entry.
  g_set_prgname(context.identifier.c_str());
  const bool software_gl = gl_is_software(probe_graphics());
  // A renderer the user chose stays, and so does the GL it may need.
  const bool renderer_chosen = g_getenv("GSK_RENDERER") != nullptr;
  std::vector<HandedDownVariable> handed_down;
  if (software_gl && !renderer_chosen) {
    // GTK sets GL up while it opens the display, only to choose a visual: about 60 ms of every
    // start on the software rasterizer, in this process and again in the engine's page process,
    // whose GTK opens the display too and never draws. GTK reads GDK_DEBUG then; it stays set so
    // that the engine's processes, started later, skip it as well. No other thread runs yet. The
    // programs the application opens get the value the user started it with.
    const char* flags = g_getenv("GDK_DEBUG");
    std::optional<std::string> before =
        flags != nullptr ? std::optional<std::string>(flags) : std::nullopt;
    setenv("GDK_DEBUG", gdk_debug_without_gl(before).c_str(), 1);
    handed_down.push_back({.name = "GDK_DEBUG", .value = std::move(before)});
  }
  if (!gtk_init_check()) {
    const char* display = g_getenv("DISPLAY");
    return fail(std::string("cannot open display: ") + (display != nullptr ? display : ""));
  }
  if (!handed_down.empty())
    g_log_set_handler(nullptr, G_LOG_LEVEL_WARNING, drop_notice_of_gtk_without_gl, nullptr);
  if (software_gl) {
    // Without a GPU, GTK's GL renderer redraws the whole window on the CPU for every frame and
    // holds about twice the memory of its cairo renderer, which redraws only what changed. GSK
    // takes a renderer named on the display before GSK_RENDERER (GTK's inspector names its own
    // so), and unlike the variable it is not handed down to the programs the application starts.
    if (!renderer_chosen) {
      static constexpr char kCairo[] = "cairo";
      g_object_set_data(G_OBJECT(gdk_display_get_default()), "gsk-renderer",
                        const_cast<char*>(kCairo));
    }
    // WebKit follows this setting: permanent scrollbars instead of overlaid ones that fade in and
    // out, each step of the fade a repaint that the CPU would draw.
    g_object_set(gtk_settings_get_default(), "gtk-overlay-scrolling", FALSE, nullptr);
  }
  auto runtime = std::make_unique<GtkRuntime>(std::move(builder), std::move(context), software_gl,
                                              std::move(handed_down));
  if (auto started = runtime->start(); !started)
    return std::unexpected(started.error());
  return runtime;
}

}  // namespace
}  // namespace gtk
}  // namespace zelto::shell

// The module's entry (shell_module.h).
extern "C" [[gnu::visibility("default")]] zelto::shell::Result<std::unique_ptr<zelto::shell::App>>
zelto_shell_gtk_start_first_instance(zelto::shell::Builder&& builder,
                                     zelto::shell::AppContext context) {
  return zelto::shell::gtk::start_first_instance(std::move(builder), std::move(context));
}
