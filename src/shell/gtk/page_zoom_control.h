// The zoom of a web view's page, as the user sets it with the keyboard and the mouse wheel: the
// steps of shell/page_zoom.h, kept in the settings file so that the next run starts with it.
#pragma once

#include <webkit/webkit.h>

#include <filesystem>

namespace zelto::shell::gtk {

class PageZoomControl {
 public:
  // Gives `view`, which must outlive this object, the level kept in `settings_file`.
  PageZoomControl(WebKitWebView* view, std::filesystem::path settings_file);

  void zoom_in();
  void zoom_out();
  void reset();

 private:
  // Applies `percent` and keeps it; a file that cannot be written leaves the level for this run.
  void change_to(int percent);

  WebKitWebView* m_view;
  std::filesystem::path m_settings_file;
  int m_percent;
};

}  // namespace zelto::shell::gtk
