#include "launch/application_call.h"

#include <dbus/dbus.h>

#include <memory>
#include <optional>

#include "launch/session_bus.h"

namespace zelto::launch {
namespace {

using Clock = std::chrono::steady_clock;
using Status = CallOutcome::Status;

constexpr const char* kInterface = "org.freedesktop.Application";

// A private connection must be closed by its owner before its last reference goes.
struct CloseConnection {
  void operator()(DBusConnection* connection) const {
    dbus_connection_close(connection);
    dbus_connection_unref(connection);
  }
};
using Connection = std::unique_ptr<DBusConnection, CloseConnection>;

struct UnrefMessage {
  void operator()(DBusMessage* message) const { dbus_message_unref(message); }
};
using Message = std::unique_ptr<DBusMessage, UnrefMessage>;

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

std::string object_path_for(std::string_view application_id) {
  std::string path = "/";
  for (const char c : application_id)
    path += c == '.' ? '/' : c == '-' ? '_' : c;
  return path;
}

bool is_bus_text(const std::string& text) {
  return text.find('\0') == std::string::npos && dbus_validate_utf8(text.c_str(), nullptr);
}

// libdbus-1 checks the names and strings it is given by aborting the process, so whatever could
// trip a check is refused here first.
std::optional<std::string> unfit_for_the_bus(const ApplicationCall& call) {
  const std::string id(call.application_id);
  if (id.find('\0') != std::string::npos || !dbus_validate_bus_name(id.c_str(), nullptr) ||
      !dbus_validate_path(object_path_for(id).c_str(), nullptr))
    return "\"" + id + "\" cannot be an application id on the bus";
  for (const std::string& uri : call.uris) {
    if (!is_bus_text(uri))
      return "a URI is not UTF-8 text";
  }
  for (const auto& [key, value] : call.platform_data) {
    if (!is_bus_text(key) || !is_bus_text(value))
      return "platform data is not UTF-8 text";
  }
  return std::nullopt;
}

bool append_string(DBusMessageIter& to, const std::string& text) {
  const char* value = text.c_str();
  return dbus_message_iter_append_basic(&to, DBUS_TYPE_STRING, &value);
}

// as. After a failure the message is of no use any more: the caller drops it.
bool append_uris(DBusMessageIter& arguments, const std::vector<std::string>& uris) {
  DBusMessageIter list;
  if (!dbus_message_iter_open_container(&arguments, DBUS_TYPE_ARRAY, DBUS_TYPE_STRING_AS_STRING,
                                        &list))
    return false;
  for (const std::string& uri : uris) {
    if (!append_string(list, uri))
      return false;
  }
  return dbus_message_iter_close_container(&arguments, &list);
}

// a{sv}, each value a string.
bool append_platform_data(DBusMessageIter& arguments,
                          const std::vector<std::pair<std::string, std::string>>& entries) {
  DBusMessageIter dictionary;
  if (!dbus_message_iter_open_container(&arguments, DBUS_TYPE_ARRAY, "{sv}", &dictionary))
    return false;
  for (const auto& [key, value] : entries) {
    DBusMessageIter entry;
    DBusMessageIter variant;
    if (!dbus_message_iter_open_container(&dictionary, DBUS_TYPE_DICT_ENTRY, nullptr, &entry) ||
        !append_string(entry, key) ||
        !dbus_message_iter_open_container(&entry, DBUS_TYPE_VARIANT, DBUS_TYPE_STRING_AS_STRING,
                                          &variant) ||
        !append_string(variant, value) || !dbus_message_iter_close_container(&entry, &variant) ||
        !dbus_message_iter_close_container(&dictionary, &entry))
      return false;
  }
  return dbus_message_iter_close_container(&arguments, &dictionary);
}

Message application_message(const ApplicationCall& call) {
  const std::string id(call.application_id);
  Message message(dbus_message_new_method_call(id.c_str(), object_path_for(id).c_str(), kInterface,
                                               call.uris.empty() ? "Activate" : "Open"));
  if (!message)
    return nullptr;
  // Starting an instance that is not running is this launch's own job.
  dbus_message_set_auto_start(message.get(), FALSE);
  DBusMessageIter arguments;
  dbus_message_iter_init_append(message.get(), &arguments);
  if (!call.uris.empty() && !append_uris(arguments, call.uris))
    return nullptr;
  if (!append_platform_data(arguments, call.platform_data))
    return nullptr;
  return message;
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
  if (auto problem = unfit_for_the_bus(call))
    return failure(*problem);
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

  const Message message = application_message(call);
  if (!message)
    return failure("out of memory");
  if (!answer_to(connection.get(), message.get(), deadline, error))
    return error.outcome(Status::failed);
  return {.status = Status::returned};
}

}  // namespace zelto::launch
