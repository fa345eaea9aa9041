// The method call of org.freedesktop.Application that carries a launch to the running instance,
// built from what the launch was given (its arguments and environment) with libdbus-1.
#pragma once

#include <dbus/dbus.h>

#include <expected>
#include <memory>
#include <string>

#include "launch/application_call.h"

namespace zelto::launch {

struct UnrefMessage {
  void operator()(DBusMessage* message) const { dbus_message_unref(message); }
};
using Message = std::unique_ptr<DBusMessage, UnrefMessage>;

// Open with the call's URIs (Activate when there are none) and its platform data, addressed to the
// object GApplication exports for the id, with NO_AUTO_START. libdbus-1 aborts the process on a
// name or string it cannot send, so a call that holds one (an id that is no bus name, text that is
// not UTF-8 or holds a NUL) is refused with the reason instead; so is one that runs out of memory.
std::expected<Message, std::string> application_message(const ApplicationCall& call);

}  // namespace zelto::launch
