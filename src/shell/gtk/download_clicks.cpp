#include "shell/gtk/download_clicks.h"

#include <algorithm>

#include "shell/gtk/glib_ptr.h"
#include "shell/gtk/page_scripts.h"

namespace zelto::shell::gtk {
namespace {

// The isolated world the script runs in, and its message handler there. Neither name exists in
// the page's own world.
constexpr const char* kWorld = "zelto-download-clicks";
constexpr const char* kHandler = "zeltoDownloadClick";
constexpr const char* kScriptResource = "/zelto/shell/download-clicks.js";

// The navigation a click starts is asked about right after the report; an entry still waiting
// after this long belongs to a click that the page cancelled.
constexpr std::int64_t kClickLifetimeUs = 10 * G_USEC_PER_SEC;
// A page that cancels many clicks keeps no more than this many waiting.
constexpr std::size_t kMaxWaitingClicks = 32;

// A string property of a message object; empty when it is missing or not a string.
std::string string_property(JSCValue* object, const char* name) {
  auto value = adopt(jsc_value_object_get_property(object, name));
  if (!value || !jsc_value_is_string(value.get()))
    return "";
  GCharPtr text(jsc_value_to_string(value.get()));
  return to_string(text);
}

}  // namespace

DownloadClicks::DownloadClicks(WebKitUserContentManager* manager, FatalSink& fatal_sink)
    : m_manager(manager), m_fatal_sink(fatal_sink) {
  // Connected before the handler is registered, so no message can arrive unheard.
  g_signal_connect(m_manager, (std::string("script-message-received::") + kHandler).c_str(),
                   G_CALLBACK(+[](WebKitUserContentManager*, JSCValue* message, gpointer self) {
                     auto* clicks = static_cast<DownloadClicks*>(self);
                     guarded(clicks->m_fatal_sink, [&] { clicks->on_script_message(message); });
                   }),
                   this);
  webkit_user_content_manager_register_script_message_handler(m_manager, kHandler, kWorld);

  add_page_script(m_manager, kScriptResource, kWorld);
}

DownloadClicks::~DownloadClicks() {
  g_signal_handlers_disconnect_by_data(m_manager, this);
}

std::optional<DownloadClicks::Click> DownloadClicks::take(const url::Url& target) {
  forget_old(g_get_monotonic_time());
  auto found = std::ranges::find(m_clicks, target.href(), &Click::href);
  if (found == m_clicks.end())
    return std::nullopt;
  Click click = std::move(*found);
  m_clicks.erase(found);
  return click;
}

void DownloadClicks::on_script_message(JSCValue* message) {
  if (!jsc_value_is_object(message))
    return;
  const std::string href = string_property(message, "href");
  // Compared as our parser writes it, like the navigation targets WebKit reports.
  auto parsed = url::parse(href);
  if (!parsed)
    return;
  const std::int64_t now = g_get_monotonic_time();
  forget_old(now);
  if (m_clicks.size() == kMaxWaitingClicks)
    m_clicks.pop_front();
  m_clicks.push_back(Click{
      .href = parsed->href(), .proposed_name = string_property(message, "name"), .at_us = now});
}

void DownloadClicks::forget_old(std::int64_t now_us) {
  while (!m_clicks.empty() && now_us - m_clicks.front().at_us > kClickLifetimeUs)
    m_clicks.pop_front();
}

}  // namespace zelto::shell::gtk
