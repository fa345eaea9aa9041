// A shell for unit tests of the application: records what the application asks of it.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "lib/app_context.h"
#include "shell/app_handle.h"
#include "shell/window_builder.h"

namespace zelto::testing {

// Notes each request before deciding its result, so a call that is told to fail still appears in
// the lists. The optional callbacks run between the two steps, when the request is already
// recorded.
class RecordingOpener final : public shell::Opener {
 public:
  shell::Result<> open_with_default_handler(std::string_view url) override {
    opened.emplace_back(url);
    if (on_open)
      on_open();
    if (fail_open)
      return shell::fail("no handler");
    return {};
  }
  shell::Result<> reveal_in_file_manager(const std::filesystem::path& path) override {
    revealed.push_back(path);
    if (on_reveal)
      on_reveal();
    if (fail_reveal)
      return shell::fail("no file manager");
    return {};
  }

  std::vector<std::string> opened;
  std::vector<std::filesystem::path> revealed;
  bool fail_open = false;
  bool fail_reveal = false;
  // Both callbacks may stay empty; they are tested before the call because invoking an empty
  // std::function throws.
  std::function<void()> on_open;
  std::function<void()> on_reveal;
};

// What happened to a window, in order: "eval:<script>" and "focus".
class FakeWindow final : public shell::WebWindow {
 public:
  // The journal is held by reference and belongs to the runtime, so it must outlive the window's
  // use. Sharing it puts the calls to several windows in one order.
  explicit FakeWindow(shell::WindowDescription built_from, std::vector<std::string>& journal)
      : description(std::move(built_from)), m_journal(journal) {}

  const std::string& label() const override { return description.label; }
  // The script is journaled even when fail_eval is set, so a test can see that the attempt was
  // made.
  shell::Result<> eval(std::string script) override {
    m_journal.push_back("eval:" + script);
    if (fail_eval)
      return shell::fail("cannot evaluate");
    return {};
  }
  shell::Result<> set_focus() override {
    m_journal.push_back("focus");
    if (fail_focus)
      return shell::fail("cannot focus");
    return {};
  }

  shell::WindowDescription description;
  bool fail_eval = false;
  bool fail_focus = false;

 private:
  std::vector<std::string>& m_journal;
};

class FakeRuntime final : public shell::Runtime {
 public:
  FakeRuntime() : m_context(build_app_context({})) {}

  // An unknown label gives null, not an error. The map's default comparison needs a std::string
  // key, hence the copy.
  std::shared_ptr<shell::WebWindow> get_window(std::string_view label) override {
    auto it = windows.find(std::string(label));
    return it == windows.end() ? nullptr : it->second;
  }
  shell::Result<std::shared_ptr<shell::WebWindow>> build_window(
      shell::WindowDescription description) override {
    // Failing before anything is stored leaves the windows map as it was.
    if (fail_build)
      return shell::fail("the web view cannot be created");
    auto window = std::make_shared<FakeWindow>(std::move(description), journal);
    // The label is read from the finished window because the description has been moved from.
    // Building a second window under the same label replaces the first in the map.
    windows[window->label()] = window;
    return window;
  }
  shell::Opener& opener() override { return recording_opener; }
  shell::ManagedState& managed_state() override { return state; }
  const shell::AppContext& context() const override { return m_context; }

  // Throws std::out_of_range when no window has this label, so a test should build the window
  // first.
  FakeWindow& window(const std::string& label) { return *windows.at(label); }
  // The handle is made from this runtime, so the runtime has to stay alive while the handle is in
  // use.
  shell::AppHandle handle() { return shell::AppHandle(*this); }

  std::map<std::string, std::shared_ptr<FakeWindow>> windows;
  std::vector<std::string> journal;
  RecordingOpener recording_opener;
  shell::ManagedState state;
  bool fail_build = false;

 private:
  shell::AppContext m_context;
};

// Throws on text that does not parse, so a mistyped URL stops the test with its text in the
// message instead of reaching the dereference below.
inline url::Url parse_or_die(std::string_view text) {
  auto parsed = url::parse(text);
  if (!parsed)
    throw std::runtime_error("test URL does not parse: " + std::string(text));
  return std::move(*parsed);
}

}  // namespace zelto::testing
