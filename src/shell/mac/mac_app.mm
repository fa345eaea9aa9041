// The application on AppKit and WebKit: NSApplication drives the loop and its delegate receives
// launching, the URLs the system opens with the application, reopening and termination.
#import <AppKit/AppKit.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "shell/app.h"
#include "shell/default_menu.h"
#include "shell/fatal_guard.h"
#include "shell/mac/appkit_quirks.h"
#include "shell/mac/cocoa_text.h"
#include "shell/mac/mac_menu.h"
#include "shell/mac/mac_opener.h"
#include "shell/mac/mac_web_window.h"
#include "shell/window_builder.h"

namespace zelto::shell::mac {
class MacRuntime;
}  // namespace zelto::shell::mac

// The application's delegate: every call goes to the runtime, which outlives it.
@interface ZeltoAppDelegate : NSObject <NSApplicationDelegate>
- (instancetype)initWithRuntime:(zelto::shell::mac::MacRuntime*)runtime;
@end

namespace zelto::shell::mac {
namespace {

constexpr std::string_view kSetupFailurePrefix =
    "Failed to setup app: error encountered during setup hook: ";

}  // namespace

class MacRuntime final : public Runtime, public App, public FatalSink {
 public:
  MacRuntime(Builder builder, AppContext context)
      : m_context(std::move(context)),
        m_state(builder.take_state()),
        m_setup(builder.take_setup()),
        m_settings(builder.settings()),
        m_opener(builder.opener() ? std::unique_ptr<Opener>(std::make_unique<MacOpener>())
                                  : std::make_unique<RefusingOpener>("no opener registered")) {}

  MacRuntime(const MacRuntime&) = delete;
  MacRuntime& operator=(const MacRuntime&) = delete;

  Result<> start() {
    [NSApplication sharedApplication];
    m_delegate = [[ZeltoAppDelegate alloc] initWithRuntime:this];
    if (NSApp == nil || m_delegate == nil)
      return fail("cannot create the application object");
    // The application object holds its delegate weakly: m_delegate keeps it.
    NSApp.delegate = m_delegate;
    disallow_window_tabs();
    if (m_settings.default_menu) {
      NSRunningApplication* current = [NSRunningApplication currentApplication];
      NSString* name = current.localizedName;
      const std::string reported = to_std(name);
      auto bar = menu::default_menu_bar(
          m_context.product_name, m_context.version,
          name != nil ? std::optional<std::string_view>(reported) : std::nullopt);
      auto installed = install_menu_bar(bar);
      if (!installed)
        return std::unexpected(installed.error());
      m_about_target = *installed;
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
    const std::string label = description.label;
    auto window = std::make_shared<MacWebWindow>(
        std::move(description), WindowHost{.fatal_sink = *this,
                                           .context = m_context,
                                           .on_closed = [this, label] { window_closed(label); }});
    if (!window->created())
      return fail("cannot create the window and its web view");
    m_windows.emplace(label, window);
    if (auto shown = window->show_and_load(); !shown) {
      m_windows.erase(label);
      return std::unexpected(shown.error());
    }
    return window;
  }

  Opener& opener() override { return *m_opener; }
  ManagedState& managed_state() override { return m_state; }
  const AppContext& context() const override { return m_context; }

  // App
  AppHandle handle() override { return AppHandle(*this); }

  [[noreturn]] void run(RunEventHandler handler) override {
    m_handler = std::move(handler);
    // Returns when the loop is stopped: the last window closed, or a fatal error. Quitting ends
    // the process inside it (applicationWillTerminate:).
    [NSApp run];
    end_if_fatal();
    dispatch(ExitEvent{.code = 0});
    end_if_fatal();
    std::exit(0);
  }

  // FatalSink: stop the loop now, report once it has returned.
  void fatal(std::string message) override {
    if (!m_fatal)
      m_fatal = std::move(message);
    stop_event_loop();
  }

  // From the application delegate.

  void finished_launching() {
    [NSApp setActivationPolicy:NSApplicationActivationPolicyRegular];
    // Brought to the front even while another application is active.
    [NSApp activateIgnoringOtherApps:YES];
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

  // macOS may ask before launching has completed: the event goes to the handler at once all the
  // same, and a mail link in it is parked until the window exists.
  void open_urls(NSArray<NSURL*>* urls) {
    OpenedUrlsEvent event;
    for (NSURL* opened in urls) {
      if (auto parsed = url::parse(to_std(opened.absoluteString)))
        event.urls.push_back(std::move(*parsed));
    }
    dispatch(RunEvent(std::move(event)));
  }

  bool reopen(bool has_visible_windows) {
    dispatch(ReopenEvent{.has_visible_windows = has_visible_windows});
    // With a visible window macOS does its usual reopening; with none (minimized) nothing more.
    return has_visible_windows;
  }

  // Quit: AppKit ends the process with status 0 once this returns. No exit request is sent and
  // the window is not closed first.
  void will_terminate() {
    m_terminating = true;
    for (auto& [label, window] : m_windows)
      window->abandon_downloads();
    dispatch(ExitEvent{.code = 0});
    end_if_fatal();
  }

 private:
  void window_closed(const std::string& label) {
    // The window object is still on the stack of its own delegate call: it is kept, closed, until
    // the process ends (there is only ever one).
    auto node = m_windows.extract(label);
    if (!node.empty())
      m_closed_windows.push_back(std::move(node.mapped()));
    if (!m_windows.empty() || m_terminating)
      return;
    // Nothing holds the exit back: the loop ends and the process with it, status 0.
    dispatch(ExitRequestedEvent{});
    stop_event_loop();
  }

  void dispatch(RunEvent event) {
    if (!m_handler)
      return;
    AppHandle app = handle();
    guarded(*this, [&] { m_handler(app, event); });
  }

  void end_if_fatal() {
    if (!m_fatal)
      return;
    std::fprintf(stderr, "%s\n", m_fatal->c_str());
    std::_Exit(101);
  }

  AppContext m_context;
  ManagedState m_state;
  SetupRoutine m_setup;
  AppSettings m_settings;
  std::unique_ptr<Opener> m_opener;
  RunEventHandler m_handler;
  ZeltoAppDelegate* m_delegate = nil;
  ZeltoAboutItemTarget* m_about_target = nil;  // the About item holds its target weakly
  std::map<std::string, std::shared_ptr<MacWebWindow>, std::less<>> m_windows;
  std::vector<std::shared_ptr<MacWebWindow>> m_closed_windows;
  std::optional<std::string> m_fatal;
  bool m_terminating = false;
};

}  // namespace zelto::shell::mac

using zelto::shell::guarded;
using zelto::shell::mac::MacRuntime;

@implementation ZeltoAppDelegate {
  MacRuntime* _runtime;  // not owned; lives until the process ends
}

- (instancetype)initWithRuntime:(MacRuntime*)runtime {
  self = [super init];
  if (self != nil)
    _runtime = runtime;
  return self;
}

- (void)applicationDidFinishLaunching:(NSNotification*)notification {
  (void)notification;
  guarded(*_runtime, [&] { _runtime->finished_launching(); });
}

- (void)application:(NSApplication*)application openURLs:(NSArray<NSURL*>*)urls {
  (void)application;
  guarded(*_runtime, [&] { _runtime->open_urls(urls); });
}

// A web address handed over from another device (Handoff) arrives like an opened URL.
- (BOOL)application:(NSApplication*)application
    continueUserActivity:(NSUserActivity*)userActivity
      restorationHandler:(void (^)(NSArray<id<NSUserActivityRestoring>>*))restorationHandler {
  (void)application;
  (void)restorationHandler;
  if (![userActivity.activityType isEqualToString:NSUserActivityTypeBrowsingWeb] ||
      userActivity.webpageURL == nil)
    return NO;
  NSURL* address = userActivity.webpageURL;
  guarded(*_runtime, [&] { _runtime->open_urls(@[ address ]); });
  return YES;
}

- (BOOL)applicationShouldHandleReopen:(NSApplication*)application hasVisibleWindows:(BOOL)flag {
  (void)application;
  return guarded(*_runtime, static_cast<bool>(flag), [&] { return _runtime->reopen(flag == YES); })
             ? YES
             : NO;
}

// The shell ends the application itself when its last window has closed, after the exit request.
- (BOOL)applicationShouldTerminateAfterLastWindowClosed:(NSApplication*)application {
  (void)application;
  return NO;
}

- (void)applicationWillTerminate:(NSNotification*)notification {
  (void)notification;
  guarded(*_runtime, [&] { _runtime->will_terminate(); });
}

@end

namespace zelto::shell {

Result<std::unique_ptr<App>> Builder::build(AppContext context) && {
  if (![NSThread isMainThread])
    return fail("the application must be built and run on the main thread");
  @autoreleasepool {
    auto runtime = std::make_unique<mac::MacRuntime>(std::move(*this), std::move(context));
    if (auto started = runtime->start(); !started)
      return std::unexpected(started.error());
    return runtime;
  }
}

}  // namespace zelto::shell
