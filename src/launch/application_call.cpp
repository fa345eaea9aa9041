#include "launch/application_call.h"

#include <dbus/dbus.h>

#include <memory>

#include "launch/application_message.h"
#include "launch/session_bus.h"

namespace zelto::launch {
namespace {

using Clock = std::chrono::steady_clock;
using Status = CallOutcome::Status;

// A private connection must be closed by its owner before its last reference goes.
struct CloseConnection {
  void operator()(DBusConnection* connection) const {
    dbus_connection_close(connection);
    dbus_connection_unref(connection);
  }
};
using Connection = std::unique_ptr<DBusConnection, CloseConnection>;

struct UnrefPendingCall {
  void operator()(DBusPendingCall* pending) const { dbus_pending_call_unref(pending); }
};
using PendingCall = std::unique_ptr<DBusPendingCall, UnrefPendingCall>;

class BusError {
 public:
  BusError() { dbus_error_init(&m_error); }
  ~BusError() { dbus_error_free(&m_error); }
  BusError(const BusError&) = delete;
  BusError& operator=(const BusError&) = delete;

  DBusError* get() { return &m_error; }

  CallOutcome outcome(Status status) const {
    return {.status = status,
            .error_name = m_error.name ? m_error.name : "",
            .message = m_error.message ? m_error.message : ""};
  }

 private:
  DBusError m_error;
};

CallOutcome failure(std::string message) {
  return {.status = Status::failed, .message = std::move(message)};
}

Message hello() {
  return Message(dbus_message_new_method_call(DBUS_SERVICE_DBUS, DBUS_PATH_DBUS,
                                              DBUS_INTERFACE_DBUS, "Hello"));
}

// The time left until `deadline` in whole milliseconds, rounded up.
int milliseconds_until(Clock::time_point deadline) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

// Sends `message` and drives the connection until its answer arrives, the connection ends or
// `deadline` passes. Not dbus_connection_send_with_reply_and_block: that first flushes without
// any limit, and a socket that never finishes authenticating would hold the launch forever.
Message answer_to(DBusConnection* connection, DBusMessage* message, Clock::time_point deadline,
                  BusError& error) {
  DBusPendingCall* sent = nullptr;
  if (!dbus_connection_send_with_reply(connection, message, &sent, DBUS_TIMEOUT_INFINITE)) {
    dbus_set_error_const(error.get(), DBUS_ERROR_NO_MEMORY, "out of memory");
    return nullptr;
  }
  if (sent == nullptr) {
    dbus_set_error_const(error.get(), DBUS_ERROR_DISCONNECTED, "the connection is closed");
    return nullptr;
  }
  const PendingCall pending(sent);
  while (!dbus_pending_call_get_completed(pending.get())) {
    const int left = milliseconds_until(deadline);
    if (left == 0) {
      dbus_set_error_const(error.get(), DBUS_ERROR_NO_REPLY, "no answer in time");
      return nullptr;
    }
    // Dispatching is what hands a reply to its pending call. Once the connection has ended,
    // nothing more will come: libdbus-1 completes a pending call with an error only inside its
    // own blocking calls.
    if (!dbus_connection_read_write_dispatch(connection, left)) {
      dbus_set_error_const(error.get(), DBUS_ERROR_DISCONNECTED,
                           "the connection ended before an answer came");
      return nullptr;
    }
  }
  Message reply(dbus_pending_call_steal_reply(pending.get()));
  if (dbus_set_error_from_message(error.get(), reply.get()))
    return nullptr;
  return reply;
}

}  // namespace

CallOutcome call_application(std::string_view bus_address, const ApplicationCall& call,
                             std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  // Checked before connecting: a call the bus would not take fails the same with or without one.
  auto message = application_message(call);
  if (!message)
    return failure(std::move(message.error()));
  const std::string address = without_autolaunch(bus_address);
  if (address.empty())
    return {.status = Status::no_bus, .message = "no session bus address"};

  // Otherwise libdbus-1 ignores SIGPIPE for the whole process, and every program that a first
  // instance starts would inherit that. It sends with MSG_NOSIGNAL in any case.
  dbus_connection_set_change_sigpipe(FALSE);
  BusError error;
  const Connection connection(dbus_connection_open_private(address.c_str(), error.get()));
  if (!connection)
    return error.outcome(Status::no_bus);
  // A bus that goes away ends the call, not the process.
  dbus_connection_set_exit_on_disconnect(connection.get(), FALSE);

  // Hello is sent here rather than by dbus_bus_register, which waits for its answer in libdbus-1's
  // blocking call (see answer_to). Until the bus answers it, the bus has not let this client in.
  const Message greeting = hello();
  if (!greeting)
    return failure("out of memory");
  if (!answer_to(connection.get(), greeting.get(), deadline, error))
    return error.outcome(Status::no_bus);

  if (!answer_to(connection.get(), message->get(), deadline, error))
    return error.outcome(Status::failed);
  return {.status = Status::returned};
}

}  // namespace zelto::launch
