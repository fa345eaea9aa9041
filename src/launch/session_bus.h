// One method call on the session bus, over a Unix socket and the wire format alone: how a second
// launch hands its links over without loading GLib, whose start-up would be most of its run.
#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "launch/dbus_wire.h"

namespace zelto::launch::dbus {

// The session bus's address as the environment names it, else the per-user socket
// $XDG_RUNTIME_DIR/bus when that exists; empty when there is neither.
std::string session_bus_address();

// A socket named by an address: a path, or a name in the abstract namespace.
struct UnixSocket {
  std::string name;
  bool abstract = false;

  bool operator==(const UnixSocket&) const = default;
};

// The unix: entries of an address list, in order, with their escapes undone. Entries of other
// transports, listen-only forms and entries that do not parse are left out.
std::vector<UnixSocket> unix_sockets_of(std::string_view address);

struct CallOutcome {
  enum class Status {
    // No socket of the address took a connection, or the bus did not let this client in.
    no_bus,
    // The method returned.
    returned,
    // The bus or the callee answered with an error.
    error_reply,
    // On the bus, but no answer came: the time ran out, the connection was lost, or the answer
    // could not be read.
    failed,
  };
  Status status = Status::failed;
  // For error_reply, the error's name.
  std::string error_name;
  // For error_reply, the error's text; otherwise what went wrong.
  std::string message;
};

// Connects, authenticates, says Hello and makes `call` (its serial is set here), all sent at once,
// then waits for the answer until `timeout` has passed since the start.
CallOutcome call_method(std::string_view bus_address, MethodCall call,
                        std::chrono::milliseconds timeout);

}  // namespace zelto::launch::dbus
