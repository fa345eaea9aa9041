// The standard menu bar that the shell builds from the application's identity. This is the
// portable model; each platform shell turns it into native menus.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace zelto::shell::menu {

enum class Action {
  about,
  services,
  hide,
  hide_others,
  quit,
  close_window,
  undo,
  redo,
  cut,
  copy,
  paste,
  select_all,
  toggle_full_screen,
  minimize,
  zoom,
};

// A key with modifiers, written as on a keyboard with a Command key. Platforms without one map
// Command to Control.
struct Shortcut {
  char key = 0;  // lower case
  bool command = false;
  bool shift = false;
  bool option = false;
  bool control = false;

  friend bool operator==(const Shortcut&, const Shortcut&) = default;
};

struct Item {
  std::string stored_label;  // with "&" mnemonic markers
  std::optional<Shortcut> shortcut;
  Action action;
};

struct Separator {};

using Entry = std::variant<Item, Separator>;

enum class Role { none, application, window, help };

struct Submenu {
  std::string title;
  Role role = Role::none;
  std::vector<Entry> entries;
};

struct AboutData {
  std::string name;
  std::string version;
  std::optional<std::string> short_version;
  std::optional<std::string> authors;
  std::optional<std::string> rights_notice;
  std::optional<std::string> credits;
};

struct MenuBar {
  std::vector<Submenu> submenus;
  AboutData about;
};

// The label of the About, Hide and Quit items: the word, a blank and the application's name as the
// system reports it, trimmed, with every "&" doubled so that it survives mnemonic removal; the word
// alone when there is no name.
std::string app_item_label(std::string_view word, std::optional<std::string_view> app_name);

// The label as shown: every single "&" dropped and "&&" turned into "&".
std::string strip_mnemonics(std::string_view stored_label);

// The default menu bar for an application named `product_name` with `version`; `app_name` is the
// running application's name as the system reports it.
MenuBar default_menu_bar(std::string_view product_name, std::string_view version,
                         std::optional<std::string_view> app_name);

}  // namespace zelto::shell::menu
