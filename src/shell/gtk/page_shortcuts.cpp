#include "shell/gtk/page_shortcuts.h"

#include "shell/gtk/glib_ptr.h"

namespace zelto::shell::gtk {
namespace {

gboolean undo(GtkWidget*, GVariant*, gpointer view) {
  webkit_web_view_execute_editing_command(WEBKIT_WEB_VIEW(view), WEBKIT_EDITING_COMMAND_UNDO);
  return TRUE;
}

gboolean redo(GtkWidget*, GVariant*, gpointer view) {
  webkit_web_view_execute_editing_command(WEBKIT_WEB_VIEW(view), WEBKIT_EDITING_COMMAND_REDO);
  return TRUE;
}

// The print dialog runs a loop of its own until it closes: it is opened from an idle callback
// rather than from inside the key's handling.
gboolean print(GtkWidget* window, GVariant*, gpointer view) {
  struct Request {
    GObjectPtr<GtkWindow> window;
    GObjectPtr<WebKitWebView> view;
  };
  auto* request = new Request{retain(GTK_WINDOW(window)), retain(WEBKIT_WEB_VIEW(view))};
  g_idle_add_full(
      G_PRIORITY_DEFAULT_IDLE,
      +[](gpointer data) -> gboolean {
        auto* r = static_cast<Request*>(data);
        if (gtk_widget_get_visible(GTK_WIDGET(r->window.get()))) {
          GObjectPtr<WebKitPrintOperation> operation =
              adopt(webkit_print_operation_new(r->view.get()));
          webkit_print_operation_run_dialog(operation.get(), r->window.get());
        }
        return G_SOURCE_REMOVE;
      },
      request, +[](gpointer data) { delete static_cast<Request*>(data); });
  return TRUE;
}

gboolean reload(GtkWidget*, GVariant*, gpointer recovery) {
  static_cast<PageRecovery*>(recovery)->reload();
  return TRUE;
}

gboolean zoom_in(GtkWidget*, GVariant*, gpointer zoom) {
  static_cast<PageZoomControl*>(zoom)->zoom_in();
  return TRUE;
}

gboolean zoom_out(GtkWidget*, GVariant*, gpointer zoom) {
  static_cast<PageZoomControl*>(zoom)->zoom_out();
  return TRUE;
}

gboolean zoom_reset(GtkWidget*, GVariant*, gpointer zoom) {
  static_cast<PageZoomControl*>(zoom)->reset();
  return TRUE;
}

// Ctrl with the wheel: one step per notch, up for larger as in browsers. The DISCRETE flag makes
// GTK add a touchpad's small deltas up into whole steps.
gboolean zoom_scroll(GtkEventControllerScroll* controller, double, double dy, gpointer zoom) {
  const GdkModifierType modifiers =
      gtk_event_controller_get_current_event_state(GTK_EVENT_CONTROLLER(controller));
  constexpr auto kHeld = GDK_SHIFT_MASK | GDK_CONTROL_MASK | GDK_ALT_MASK | GDK_SUPER_MASK |
                         GDK_HYPER_MASK | GDK_META_MASK;
  if ((modifiers & kHeld) != GDK_CONTROL_MASK || dy == 0)
    return FALSE;
  auto* control = static_cast<PageZoomControl*>(zoom);
  if (dy < 0) {
    control->zoom_in();
  } else {
    control->zoom_out();
  }
  return TRUE;
}

void add(GtkShortcutController* controller, const char* trigger, GtkShortcutFunc action,
         gpointer data) {
  gtk_shortcut_controller_add_shortcut(
      controller, gtk_shortcut_new(gtk_shortcut_trigger_parse_string(trigger),
                                   gtk_callback_action_new(action, data, nullptr)));
}

}  // namespace

void add_page_shortcuts(GtkWindow* window, WebKitWebView* view, PageRecovery& recovery,
                        PageZoomControl& zoom) {
  GtkEventController* controller = gtk_shortcut_controller_new();
  // Bubble: after the web view, which consumes every key it sends to the page and puts back those
  // the page left unhandled.
  gtk_event_controller_set_propagation_phase(controller, GTK_PHASE_BUBBLE);
  auto* shortcuts = GTK_SHORTCUT_CONTROLLER(controller);
  add(shortcuts, "<Control>z", undo, view);
  add(shortcuts, "<Shift><Control>z", redo, view);
  add(shortcuts, "<Control>p", print, view);
  add(shortcuts, "<Control>r", reload, &recovery);
  for (const char* trigger : {"<Control>plus", "<Control>equal", "<Control>KP_Add"})
    add(shortcuts, trigger, zoom_in, &zoom);
  for (const char* trigger : {"<Control>minus", "<Control>KP_Subtract"})
    add(shortcuts, trigger, zoom_out, &zoom);
  for (const char* trigger : {"<Control>0", "<Control>KP_0"})
    add(shortcuts, trigger, zoom_reset, &zoom);
  gtk_widget_add_controller(GTK_WIDGET(window), controller);

  GtkEventController* wheel =
      gtk_event_controller_scroll_new(static_cast<GtkEventControllerScrollFlags>(
          GTK_EVENT_CONTROLLER_SCROLL_VERTICAL | GTK_EVENT_CONTROLLER_SCROLL_DISCRETE));
  gtk_event_controller_set_propagation_phase(wheel, GTK_PHASE_BUBBLE);
  g_signal_connect(wheel, "scroll", G_CALLBACK(zoom_scroll), &zoom);
  gtk_widget_add_controller(GTK_WIDGET(window), wheel);
}

}  // namespace zelto::shell::gtk
