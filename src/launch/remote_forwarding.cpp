#include "launch/remote_forwarding.h"

#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <utility>

#include "launch/application_call.h"
#include "launch/launch_uris.h"
#include "launch/session_bus.h"
#include "url/utf8.h"

namespace zelto::launch {
namespace {

std::string working_folder() {
  std::unique_ptr<char, decltype(&std::free)> folder(getcwd(nullptr, 0), &std::free);
  return folder ? folder.get() : "/";
}

// The tokens that let the running instance raise its window despite focus-stealing prevention.
// The launcher gave them to this process, not to the running one. GTK 4.8 on Wayland takes the
// activation token from "desktop-startup-id" only; GLib's launchers set both variables to the same
// token, and a launcher that sets only XDG_ACTIVATION_TOKEN (sway's exec, for one) is treated as if
// it had done the same.
std::vector<std::pair<std::string, std::string>> platform_data() {
  std::vector<std::pair<std::string, std::string>> entries;
  const char* activation_token = std::getenv("XDG_ACTIVATION_TOKEN");
  const char* startup_id = std::getenv("DESKTOP_STARTUP_ID");
  const std::pair<const char*, const char*> tokens[] = {
      {"activation-token", activation_token},
      {"desktop-startup-id", startup_id != nullptr ? startup_id : activation_token}};
  for (const auto& [key, value] : tokens) {
    // A token that is not UTF-8 cannot be a real one, and the bus would refuse the whole call.
    if (value == nullptr || url::utf8_decode_without_bom(value) != value)
      continue;
    entries.emplace_back(key, value);
  }
  return entries;
}

// Each argument as the URI a first instance would make of it.
std::vector<std::string> uris_of(const std::vector<std::string>& arguments) {
  const std::string folder = working_folder();
  std::vector<std::string> uris;
  for (const std::string& argument : arguments)
    uris.push_back(uri_for_launch_argument(argument, folder));
  return uris;
}

bool nobody_owns_the_name(const CallOutcome& outcome) {
  return outcome.error_name == "org.freedesktop.DBus.Error.ServiceUnknown" ||
         outcome.error_name == "org.freedesktop.DBus.Error.NameHasNoOwner";
}

}  // namespace

shell::Result<HandOver> hand_over_to_running_instance(std::string_view application_id,
                                                      const std::vector<std::string>& arguments,
                                                      std::chrono::milliseconds timeout) {
  const std::string address = session_bus_address();
  // An address that offers nothing but autolaunch: is left to the toolkit's own registration in
  // the first instance, which autolaunches, and hands a later instance over by itself.
  if (!address.empty() && without_autolaunch(address).empty())
    return HandOver::no_running_instance;
  // The method is sent straight away rather than after asking whether the name has an owner:
  // one round trip, and no gap in which the owner could go away. The bus must not start an
  // instance for us either: the error then says that nobody owns the name.
  const CallOutcome outcome = call_application(address,
                                               {
                                                   .application_id = application_id,
                                                   .uris = uris_of(arguments),
                                                   .platform_data = platform_data(),
                                               },
                                               timeout);
  switch (outcome.status) {
    case CallOutcome::Status::returned:
      return HandOver::handed_over;
    case CallOutcome::Status::no_bus:
      return HandOver::no_session_bus;
    case CallOutcome::Status::failed:
      break;
  }
  if (nobody_owns_the_name(outcome))
    return HandOver::no_running_instance;
  return shell::fail("the running instance did not take the launch: " +
                     (outcome.error_name.empty() ? "" : outcome.error_name + ": ") +
                     outcome.message);
}

}  // namespace zelto::launch
