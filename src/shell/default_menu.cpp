#include "shell/default_menu.h"

#include "url/ascii.h"

namespace zelto::shell::menu {
namespace {

constexpr std::string_view kWhitespace = " \t\n\v\f\r";

std::string_view trim(std::string_view text) {
  return url::strip(text, kWhitespace);
}

Shortcut command(char key) {
  return Shortcut{.key = key, .command = true};
}

Item item(std::string label, Action action, std::optional<Shortcut> shortcut = std::nullopt) {
  return Item{.stored_label = std::move(label), .shortcut = shortcut, .action = action};
}

}  // namespace

std::string app_item_label(std::string_view word, std::optional<std::string_view> app_name) {
  std::string label(word);
  if (!app_name)
    return label;
  const std::string_view name = trim(*app_name);
  if (name.empty())
    return label;
  label += ' ';
  for (char c : name) {
    if (c == '&')
      label += '&';
    label += c;
  }
  return label;
}

std::string strip_mnemonics(std::string_view stored_label) {
  std::string shown;
  for (std::size_t i = 0; i < stored_label.size(); ++i) {
    if (stored_label[i] != '&') {
      shown += stored_label[i];
    } else if (i + 1 < stored_label.size() && stored_label[i + 1] == '&') {
      shown += '&';
      ++i;
    }
  }
  return shown;
}

MenuBar default_menu_bar(std::string_view product_name, std::string_view version,
                         std::optional<std::string_view> app_name) {
  MenuBar bar;
  bar.about = AboutData{.name = std::string(product_name), .version = std::string(version)};

  Submenu application{.title = std::string(product_name), .role = Role::application};
  application.entries = {
      item(app_item_label("About", app_name), Action::about),
      Separator{},
      item("Services", Action::services),
      Separator{},
      item(app_item_label("Hide", app_name), Action::hide, command('h')),
      item("Hide Others", Action::hide_others,
           Shortcut{.key = 'h', .command = true, .option = true}),
      Separator{},
      item(app_item_label("Quit", app_name), Action::quit, command('q')),
  };

  Submenu file{.title = "File"};
  file.entries = {item("C&lose Window", Action::close_window, command('w'))};

  Submenu edit{.title = "Edit"};
  edit.entries = {
      item("Undo", Action::undo, command('z')),
      item("Redo", Action::redo, Shortcut{.key = 'z', .command = true, .shift = true}),
      Separator{},
      item("Cu&t", Action::cut, command('x')),
      item("&Copy", Action::copy, command('c')),
      item("&Paste", Action::paste, command('v')),
      item("Select &All", Action::select_all, command('a')),
  };

  Submenu view{.title = "View"};
  view.entries = {item("Toggle Full Screen", Action::toggle_full_screen,
                       Shortcut{.key = 'f', .command = true, .control = true})};

  Submenu window{.title = "Window", .role = Role::window};
  window.entries = {
      item("&Minimize", Action::minimize, command('m')),
      item("Zoom", Action::zoom),
      Separator{},
      item("C&lose Window", Action::close_window, command('w')),
  };

  Submenu help{.title = "Help", .role = Role::help};

  bar.submenus = {std::move(application), std::move(file),   std::move(edit),
                  std::move(view),        std::move(window), std::move(help)};
  return bar;
}

}  // namespace zelto::shell::menu
