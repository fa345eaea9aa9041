// Describes the window that the application asks the shell to build, with the hooks through
// which the shell asks the application about navigations, new windows and downloads.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "shell/app_handle.h"
#include "shell/result.h"
#include "shell/unique_function.h"
#include "shell/web_window.h"
#include "url/url.h"

namespace zelto::shell {

struct LogicalSize {
  double width = 0;
  double height = 0;
};

struct LogicalPosition {
  double x = 0;
  double y = 0;
};

// What the page asked of a new window. Size and position are present only when the page gave
// both of their coordinates.
struct WindowFeatures {
  std::optional<LogicalSize> size;
  std::optional<LogicalPosition> position;
};

enum class NewWindowResponse {
  allow,  // the shell would create a plain window for the request
  deny,   // no window is created; window.open returns null
};

// A download is about to be written to `destination`, a free name the shell has reserved for it.
struct DownloadRequested {
  url::Url url;
  const std::filesystem::path destination;
};

// A download ended; `success` is false when it failed or was cut short.
struct DownloadFinished {
  url::Url url;
  std::optional<std::filesystem::path> path;
  bool success = false;
};

using DownloadEvent = std::variant<DownloadRequested, DownloadFinished>;

// true lets the navigation happen, false cancels it.
using NavigationHook = UniqueFunction<bool(const url::Url&)>;
using NewWindowHook = UniqueFunction<NewWindowResponse(const url::Url&, WindowFeatures)>;
// For DownloadRequested: true lets the download go to the event's destination, false cancels it.
// For DownloadFinished the answer is ignored.
using DownloadHook = UniqueFunction<bool(WebWindow&, DownloadEvent&)>;

// The plain record that a platform shell builds a window from.
struct WindowDescription {
  std::string label;
  url::Url url;  // loaded directly as a remote URL
  std::string title;
  std::optional<LogicalSize> inner_size;
  std::optional<LogicalSize> min_inner_size;
  NavigationHook navigation_hook;
  NewWindowHook new_window_hook;
  DownloadHook download_hook;
};

class WindowBuilder {
 public:
  WindowBuilder(AppHandle app, std::string label, url::Url url)
      : m_app(app), m_description{.label = std::move(label), .url = std::move(url)} {}

  WindowBuilder& on_navigation(NavigationHook hook) {
    m_description.navigation_hook = std::move(hook);
    return *this;
  }
  WindowBuilder& on_new_window(NewWindowHook hook) {
    m_description.new_window_hook = std::move(hook);
    return *this;
  }
  WindowBuilder& on_download(DownloadHook hook) {
    m_description.download_hook = std::move(hook);
    return *this;
  }
  WindowBuilder& title(std::string title) {
    m_description.title = std::move(title);
    return *this;
  }
  WindowBuilder& inner_size(double width, double height) {
    m_description.inner_size = LogicalSize{width, height};
    return *this;
  }
  WindowBuilder& min_inner_size(double width, double height) {
    m_description.min_inner_size = LogicalSize{width, height};
    return *this;
  }

  // Creates the window and its web view at once, registers it under its label, shows it and
  // starts loading.
  Result<std::shared_ptr<WebWindow>> build() && {
    return m_app.runtime().build_window(std::move(m_description));
  }

 private:
  AppHandle m_app;
  WindowDescription m_description;
};

}  // namespace zelto::shell
