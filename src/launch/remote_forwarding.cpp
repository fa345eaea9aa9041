#include "launch/remote_forwarding.h"

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <utility>

#include "launch/dbus_wire.h"
#include "launch/launch_arguments.h"
#include "launch/launch_uris.h"
#include "launch/session_bus.h"
#include "url/utf8.h"

namespace zelto::launch {
namespace {

using shell::fail;

// Long enough for a busy main loop in the running instance, short of D-Bus's own 25 s.
constexpr std::chrono::milliseconds kHandOverTimeout{10000};

std::string working_folder() {
  std::unique_ptr<char, decltype(&std::free)> folder(getcwd(nullptr, 0), &std::free);
  return folder ? folder.get() : "/";
}

// a{sv}: the tokens that let the running instance raise its window despite focus-stealing
// prevention. The launcher gave them to this process, not to the running one; GtkApplication reads
// both keys.
void write_platform_data(dbus::Writer& body) {
  const auto entries = body.begin_array(8);
  const std::pair<const char*, const char*> tokens[] = {
      {"XDG_ACTIVATION_TOKEN", "activation-token"}, {"DESKTOP_STARTUP_ID", "desktop-startup-id"}};
  for (const auto& [variable, key] : tokens) {
    const char* value = std::getenv(variable);
    // A token that is not UTF-8 cannot be a real one, and the bus would refuse the whole call.
    if (value == nullptr || url::utf8_decode_without_bom(value) != value)
      continue;
    body.align(8);
    body.string(key);
    body.string_variant(value);
  }
  body.end_array(entries);
}

// as: each argument as the URI a first instance would make of it.
void write_uris(dbus::Writer& body, const std::vector<std::string>& arguments) {
  const std::string folder = working_folder();
  const auto uris = body.begin_array(4);
  for (const std::string& argument : arguments)
    body.string(uri_for_launch_argument(argument, folder));
  body.end_array(uris);
}

bool nobody_owns_the_name(const dbus::CallOutcome& outcome) {
  return outcome.error_name == "org.freedesktop.DBus.Error.ServiceUnknown" ||
         outcome.error_name == "org.freedesktop.DBus.Error.NameHasNoOwner";
}

}  // namespace

shell::Result<HandOver> hand_over_to_running_instance(std::string_view application_id,
                                               const std::vector<std::string>& arguments) {
  const std::string address = dbus::session_bus_address();
  // A bus reached by a transport other than a Unix socket is left to the toolkit's own
  // registration, which speaks them all and hands a later instance over by itself.
  if (!address.empty() && dbus::unix_sockets_of(address).empty())
    return HandOver::no_running_instance;
  const std::string path = object_path_for(application_id);
  dbus::Writer body;
  if (!arguments.empty())
    write_uris(body, arguments);
  write_platform_data(body);
  // The method is sent straight away rather than after asking whether the name has an owner:
  // one round trip, and no gap in which the owner could go away. NO_AUTO_START: the bus must
  // not start an instance for us; the error then says nobody owns the name.
  const dbus::CallOutcome outcome =
      dbus::call_method(address,
                        {
                            .destination = application_id,
                            .path = path,
                            .interface = "org.freedesktop.Application",
                            .member = arguments.empty() ? "Activate" : "Open",
                            .signature = arguments.empty() ? "a{sv}" : "asa{sv}",
                            .body = body.bytes(),
                            .no_auto_start = true,
                        },
                        kHandOverTimeout);

  switch (outcome.status) {
    case dbus::CallOutcome::Status::returned:
      return HandOver::handed_over;
    case dbus::CallOutcome::Status::no_bus:
      return HandOver::no_session_bus;
    case dbus::CallOutcome::Status::error_reply:
      if (nobody_owns_the_name(outcome))
        return HandOver::no_running_instance;
      return fail("the running instance did not take the launch: " + outcome.error_name + ": " +
                  outcome.message);
    case dbus::CallOutcome::Status::failed:
      break;
  }
  return fail("the running instance did not take the launch: " + outcome.message);
}

}  // namespace zelto::launch
