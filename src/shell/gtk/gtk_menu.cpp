/*
 * Turns the menu description into GTK's two halves: a GMenu tree that is drawn, and application
 * actions that do the work. install_menu_bar walks each submenu, registers the actions and
 * accelerators it needs, then has submenu_model build the visible part. The halves meet only
 * through the text "app." plus the action's name, so both take it from action_name, and both skip
 * what action_available rejects. Activating an item or pressing its accelerator ends in the one
 * shared `perform` callback.
 */
#include "shell/gtk/gtk_menu.h"

#include <memory>
#include <variant>
#include <vector>

namespace zelto::shell::gtk {
namespace {

const char* action_name(menu::Action action) {
  switch (action) {
    case menu::Action::about:
      return "about";
    case menu::Action::services:
      return "services";
    case menu::Action::hide:
      return "hide";
    case menu::Action::hide_others:
      return "hide-others";
    case menu::Action::quit:
      return "quit";
    case menu::Action::close_window:
      return "close-window";
    case menu::Action::undo:
      return "undo";
    case menu::Action::redo:
      return "redo";
    case menu::Action::cut:
      return "cut";
    case menu::Action::copy:
      return "copy";
    case menu::Action::paste:
      return "paste";
    case menu::Action::select_all:
      return "select-all";
    case menu::Action::toggle_full_screen:
      return "toggle-full-screen";
    case menu::Action::minimize:
      return "minimize";
    case menu::Action::zoom:
      return "zoom";
  }
  return "unknown";
}

// Each run of items between separators becomes one section, so GTK draws the separator lines;
// a run left empty (the Services item has no meaning here) draws none.
GObjectPtr<GMenu> submenu_model(const menu::Submenu& submenu) {
  auto model = adopt(g_menu_new());
  auto section = adopt(g_menu_new());
  // The parent model keeps its own reference to an appended section, so a fresh one must replace
  // it here; otherwise later items would land in the section above the separator.
  auto close_section = [&] {
    if (g_menu_model_get_n_items(G_MENU_MODEL(section.get())) > 0) {
      g_menu_append_section(model.get(), nullptr, G_MENU_MODEL(section.get()));
    }
    section = adopt(g_menu_new());
  };
  for (const menu::Entry& entry : submenu.entries) {
    if (std::holds_alternative<menu::Separator>(entry)) {
      close_section();
      continue;
    }
    const auto& item = std::get<menu::Item>(entry);
    if (!action_available(item.action))
      continue;
    const std::string detailed = std::string("app.") + action_name(item.action);
    auto menu_item =
        adopt(g_menu_item_new(gtk_menu_label(item.stored_label).c_str(), detailed.c_str()));
    if (item.shortcut) {
      // Set even for editing commands, for which install_menu_bar registers no accelerator.
      g_menu_item_set_attribute(menu_item.get(), "accel", "s",
                                gtk_accelerator(*item.shortcut, item.action).c_str());
    }
    g_menu_append_item(section.get(), menu_item.get());
  }
  close_section();
  return model;
}

}  // namespace

// GTK reads a single underscore in a label as a mnemonic marker, so each one left after stripping
// is doubled: "a_b" becomes "a__b".
std::string gtk_menu_label(std::string_view stored_label) {
  std::string label;
  for (char c : menu::strip_mnemonics(stored_label)) {
    if (c == '_')
      label += '_';
    label += c;
  }
  return label;
}

// Command and Control fold into one modifier, so Command+Shift with key "z" gives
// "<Control><Shift>z", and holding both adds nothing more. Full screen ignores the shortcut passed
// in.
std::string gtk_accelerator(const menu::Shortcut& shortcut, menu::Action action) {
  if (action == menu::Action::toggle_full_screen)
    return "F11";
  std::string accel;
  if (shortcut.command || shortcut.control)
    accel += "<Control>";
  if (shortcut.shift)
    accel += "<Shift>";
  if (shortcut.option)
    accel += "<Alt>";
  accel += shortcut.key;
  return accel;
}

// An action not listed here falls to the default and gets an application-wide accelerator if its
// item has a shortcut.
bool page_handles_shortcut(menu::Action action) {
  switch (action) {
    case menu::Action::undo:
    case menu::Action::redo:
    case menu::Action::cut:
    case menu::Action::copy:
    case menu::Action::paste:
    case menu::Action::select_all:
      return true;
    default:
      return false;
  }
}

bool action_available(menu::Action action) {
  return action != menu::Action::services && action != menu::Action::hide_others;
}

GObjectPtr<GMenu> install_menu_bar(GtkApplication* app, const menu::MenuBar& bar,
                                   std::function<void(menu::Action)> perform) {
  // Every action's closure shares this one callable, which lives until the last handler is freed.
  auto shared_perform = std::make_shared<std::function<void(menu::Action)>>(std::move(perform));
  auto bar_model = adopt(g_menu_new());
  for (const menu::Submenu& submenu : bar.submenus) {
    for (const menu::Entry& entry : submenu.entries) {
      const auto* item = std::get_if<menu::Item>(&entry);
      if (item == nullptr || !action_available(item->action))
        continue;
      const char* name = action_name(item->action);
      // An action that appears in several items is registered once; adding it again would replace
      // the earlier one under the same name.
      if (g_action_map_lookup_action(G_ACTION_MAP(app), name) == nullptr) {
        auto action = adopt(g_simple_action_new(name, nullptr));
        // The closure owns a share of `perform`; GLib frees it with the handler.
        struct Closure {
          std::shared_ptr<std::function<void(menu::Action)>> perform;
          menu::Action action;
        };
        g_signal_connect_data(
            action.get(), "activate", G_CALLBACK(+[](GSimpleAction*, GVariant*, gpointer data) {
              auto* closure = static_cast<Closure*>(data);
              (*closure->perform)(closure->action);
            }),
            new Closure{shared_perform, item->action},
            +[](gpointer data, GClosure*) { delete static_cast<Closure*>(data); }, GConnectFlags{});
        g_action_map_add_action(G_ACTION_MAP(app), G_ACTION(action.get()));
      }
      // This also runs for an action registered earlier. Setting accelerators replaces the
      // previous list, so with repeated items the last shortcut wins.
      if (item->shortcut && !page_handles_shortcut(item->action)) {
        const std::string detailed = std::string("app.") + name;
        const std::string accel = gtk_accelerator(*item->shortcut, item->action);
        // GTK expects a null-terminated array.
        const char* accels[] = {accel.c_str(), nullptr};
        gtk_application_set_accels_for_action(app, detailed.c_str(), accels);
      }
    }
    auto model = submenu_model(submenu);
    g_menu_append_submenu(bar_model.get(), gtk_menu_label(submenu.title).c_str(),
                          G_MENU_MODEL(model.get()));
  }
  // The application takes its own reference, so the caller's returned pointer is an independent
  // share of the same model.
  gtk_application_set_menubar(app, G_MENU_MODEL(bar_model.get()));
  return bar_model;
}

}  // namespace zelto::shell::gtk
