#include "shell/gtk/page_zoom_control.h"

#include <utility>

#include "shell/page_zoom.h"

namespace zelto::shell::gtk {
namespace {

void apply(WebKitWebView* view, int percent) {
  webkit_web_view_set_zoom_level(view, percent / 100.0);
}

}  // namespace

PageZoomControl::PageZoomControl(WebKitWebView* view, std::filesystem::path settings_file)
    : m_view(view),
      m_settings_file(std::move(settings_file)),
      m_percent(zoom::read_settings(m_settings_file)) {
  // The view keeps its zoom from one page to the next: set once, before the first page.
  if (m_percent != zoom::kDefault)
    apply(m_view, m_percent);
}

void PageZoomControl::zoom_in() {
  change_to(zoom::step_in(m_percent));
}

void PageZoomControl::zoom_out() {
  change_to(zoom::step_out(m_percent));
}

void PageZoomControl::reset() {
  change_to(zoom::kDefault);
}

void PageZoomControl::change_to(int percent) {
  if (percent == m_percent)
    return;
  m_percent = percent;
  apply(m_view, m_percent);
  (void)zoom::write_settings(m_settings_file, m_percent);
}

}  // namespace zelto::shell::gtk
