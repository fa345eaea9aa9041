// One call of org.freedesktop.Application, the interface GApplication exports for the instance that
// owns an application id on the session bus: how a second launch hands its links over. Made with
// libdbus-1 on a private connection, so that the launch loads no GLib.
#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zelto::launch {

struct ApplicationCall {
  // The bus name the running instance owns; GApplication exports the interface on the object path
  // made of it ("/" + the id with "." as "/" and "-" as "_").
  std::string_view application_id;
  // Open with these URIs; Activate when there are none.
  std::vector<std::string> uris;
  // The platform-data dictionary: a launch only ever passes strings.
  std::vector<std::pair<std::string, std::string>> platform_data;
};

struct CallOutcome {
  enum class Status {
    // No entry of the address took a connection, or the bus did not let this client in: Hello got
    // no answer in time, or an error.
    no_bus,
    // The method returned.
    returned,
    // On the bus, but the call did not return: an error from the bus or the callee, no answer in
    // time (libdbus-1 names that NoReply), or the connection lost. Also a call that could not be
    // made at all.
    failed,
  };
  Status status = Status::failed;
  // The D-Bus error's name, when there is one, and what went wrong.
  std::string error_name;
  std::string message;
};

// Connects to `bus_address`, leaving out its autolaunch: entries, says Hello and makes `call`
// without letting the bus start a service for it (NO_AUTO_START): all within `timeout`.
CallOutcome call_application(std::string_view bus_address, const ApplicationCall& call,
                             std::chrono::milliseconds timeout);

}  // namespace zelto::launch
