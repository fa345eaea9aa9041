#include "launch/remote_forwarding.h"

#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <utility>

#include "launch/activation_tokens.h"
#include "launch/application_call.h"
#include "launch/launch_uris.h"
#include "launch/session_bus.h"

namespace zelto::launch {
namespace {

std::string working_folder() {
  std::unique_ptr<char, decltype(&std::free)> folder(getcwd(nullptr, 0), &std::free);
  return folder ? folder.get() : "/";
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
  const CallOutcome outcome = call_application(
      address,
      {
          .application_id = application_id,
          .uris = uris_of(arguments),
          .platform_data = activation_platform_data(std::getenv("XDG_ACTIVATION_TOKEN"),
                                                    std::getenv("DESKTOP_STARTUP_ID")),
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
