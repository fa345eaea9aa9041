#include "launch/session_bus.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>

#include "launch/file_descriptor.h"
#include "url/percent_encoding.h"

namespace zelto::launch::dbus {
namespace {

using Clock = std::chrono::steady_clock;
using Status = CallOutcome::Status;

constexpr std::uint32_t kHelloSerial = 1;
constexpr std::uint32_t kCallSerial = 2;
// The authentication answer is one short line; anything longer is not a bus.
constexpr std::size_t kMaxAuthLine = 4096;

bool is_plain_address_byte(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' ||
         c == '_' || c == '/' || c == '.' || c == '\\' || c == '*';
}

std::string escaped_for_address(std::string_view value) {
  std::string escaped;
  for (const char c : value) {
    if (is_plain_address_byte(static_cast<unsigned char>(c)))
      escaped += c;
    else
      url::percent_encode(static_cast<unsigned char>(c), escaped);
  }
  return escaped;
}

std::optional<int> hex_digit(char c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  return std::nullopt;
}

std::optional<std::string> unescaped(std::string_view value) {
  std::string plain;
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] != '%') {
      plain += value[i];
      continue;
    }
    if (i + 2 >= value.size())
      return std::nullopt;
    const auto high = hex_digit(value[i + 1]);
    const auto low = hex_digit(value[i + 2]);
    if (!high || !low)
      return std::nullopt;
    plain += static_cast<char>(*high * 16 + *low);
    i += 2;
  }
  return plain;
}

// One "unix:key=value,…" entry; nullopt for what cannot be connected to.
std::optional<UnixSocket> unix_socket_of(std::string_view entry) {
  constexpr std::string_view kTransport = "unix:";
  if (!entry.starts_with(kTransport))
    return std::nullopt;
  entry.remove_prefix(kTransport.size());
  std::optional<UnixSocket> socket;
  while (!entry.empty()) {
    const std::size_t comma = entry.find(',');
    const std::string_view pair = entry.substr(0, comma);
    entry = comma == std::string_view::npos ? std::string_view{} : entry.substr(comma + 1);
    const std::size_t equals = pair.find('=');
    if (equals == std::string_view::npos)
      return std::nullopt;
    const std::string_view key = pair.substr(0, equals);
    if (key != "path" && key != "abstract")
      continue;  // guid, and the keys of listen-only forms
    auto value = unescaped(pair.substr(equals + 1));
    if (!value || value->empty() || socket)
      return std::nullopt;  // a broken value, or both a path and an abstract name
    socket = UnixSocket{.name = std::move(*value), .abstract = key == "abstract"};
  }
  return socket;
}

FileDescriptor connected_to(const UnixSocket& target) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // A path needs its terminating NUL; an abstract name starts with one and has none.
  if (target.name.size() + 1 > sizeof address.sun_path ||
      target.name.find('\0') != std::string::npos)
    return FileDescriptor(-1);
  const std::size_t offset = target.abstract ? 1 : 0;
  std::memcpy(address.sun_path + offset, target.name.data(), target.name.size());
  const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset +
                                             target.name.size() + (target.abstract ? 0 : 1));

  FileDescriptor fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!fd.valid())
    return fd;
  int connected;
  do {
    connected = connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), length);
  } while (connected != 0 && errno == EINTR);
  if (connected != 0)
    return FileDescriptor(-1);
  const int flags = fcntl(fd.get(), F_GETFL);
  if (flags < 0 || fcntl(fd.get(), F_SETFL, flags | O_NONBLOCK) != 0)
    return FileDescriptor(-1);
  return fd;
}

// The client's side of the authentication, sent in one piece with BEGIN: the bus checks the
// credentials of the socket against the uid given, and reads the messages that follow BEGIN only
// once it has accepted them.
std::string external_authentication() {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string uid_hex;
  for (const char digit : std::to_string(geteuid())) {
    uid_hex += kHex[static_cast<unsigned char>(digit) >> 4];
    uid_hex += kHex[static_cast<unsigned char>(digit) & 0xf];
  }
  return std::string(1, '\0') + "AUTH EXTERNAL " + uid_hex + "\r\nBEGIN\r\n";
}

std::string hello() {
  return encode_method_call({
      .serial = kHelloSerial,
      .destination = "org.freedesktop.DBus",
      .path = "/org/freedesktop/DBus",
      .interface = "org.freedesktop.DBus",
      .member = "Hello",
  });
}

CallOutcome outcome(Status status, std::string message) {
  return {.status = status, .message = std::move(message)};
}

// The conversation on one connected socket.
class Exchange {
 public:
  Exchange(FileDescriptor fd, std::string outgoing, Clock::time_point deadline)
      : m_fd(std::move(fd)), m_outgoing(std::move(outgoing)), m_deadline(deadline) {}

  CallOutcome run() {
    for (;;) {
      if (auto done = take_what_arrived())
        return *done;
      const auto left =
          std::chrono::ceil<std::chrono::milliseconds>(m_deadline - Clock::now()).count();
      if (left <= 0)
        return lost("no answer in time");
      pollfd watch{.fd = m_fd.get(),
                   .events = static_cast<short>(POLLIN | (sending() ? POLLOUT : 0)),
                   .revents = 0};
      const int ready = poll(&watch, 1, static_cast<int>(left));
      if (ready < 0 && errno != EINTR)
        return lost(std::string("poll: ") + std::strerror(errno));
      if (ready <= 0)
        continue;
      if ((watch.revents & POLLOUT) != 0)
        send_some();
      if ((watch.revents & (POLLIN | POLLHUP | POLLERR)) != 0 && !receive_some())
        return lost(m_authenticated
                        ? "the bus closed the connection"
                        : "the bus closed the connection before letting this client in");
    }
  }

 private:
  bool sending() const { return m_sent < m_outgoing.size(); }

  void send_some() {
    const ssize_t sent =
        send(m_fd.get(), m_outgoing.data() + m_sent, m_outgoing.size() - m_sent, MSG_NOSIGNAL);
    if (sent > 0)
      m_sent += static_cast<std::size_t>(sent);
    else if (sent < 0 && errno != EAGAIN && errno != EINTR)
      m_sent = m_outgoing.size();  // nothing more will go out; what the bus said is still read
  }

  // False once the connection has ended.
  bool receive_some() {
    char chunk[4096];
    const ssize_t got = recv(m_fd.get(), chunk, sizeof chunk, 0);
    if (got > 0) {
      m_incoming.append(chunk, static_cast<std::size_t>(got));
      return true;
    }
    return got < 0 && (errno == EAGAIN || errno == EINTR);
  }

  // Before the answer to Hello the bus has not let this client in: a failure then means no bus.
  CallOutcome lost(std::string what) const {
    return outcome(m_hello_answered ? Status::failed : Status::no_bus, std::move(what));
  }

  // The outcome, once what has arrived settles it.
  std::optional<CallOutcome> take_what_arrived() {
    if (!m_authenticated) {
      const std::size_t end = m_incoming.find("\r\n");
      if (end == std::string::npos) {
        if (m_incoming.size() > kMaxAuthLine)
          return lost("the bus's authentication answer is too long");
        return std::nullopt;
      }
      const std::string line = m_incoming.substr(0, end);
      m_incoming.erase(0, end + 2);
      if (!line.starts_with("OK "))
        return lost("the bus did not accept this client: " + line);
      m_authenticated = true;
    }
    for (;;) {
      auto size = message_size(m_incoming);
      if (!size)
        return lost(size.error().message);
      if (!*size || **size > m_incoming.size())
        return std::nullopt;
      auto message = decode_message(std::string_view(m_incoming).substr(0, **size));
      m_incoming.erase(0, **size);
      if (!message)
        return lost(message.error().message);
      if (auto done = answer_in(*message))
        return done;
    }
  }

  std::optional<CallOutcome> answer_in(const Message& message) {
    const bool is_error = message.type == MessageType::error;
    if (!is_error && message.type != MessageType::method_return)
      return std::nullopt;  // the bus's NameAcquired signal, and anything else unasked for
    if (message.reply_serial == kHelloSerial) {
      if (is_error)
        return outcome(Status::no_bus, "the bus refused Hello: " + message.error_name);
      m_hello_answered = true;
      return std::nullopt;
    }
    if (message.reply_serial != kCallSerial)
      return std::nullopt;
    if (!is_error)
      return outcome(Status::returned, "");
    return CallOutcome{.status = Status::error_reply,
                       .error_name = message.error_name,
                       .message = first_string_argument(message).value_or("")};
  }

  FileDescriptor m_fd;
  std::string m_outgoing;
  std::size_t m_sent = 0;
  std::string m_incoming;
  Clock::time_point m_deadline;
  bool m_authenticated = false;
  bool m_hello_answered = false;
};

}  // namespace

std::string session_bus_address() {
  if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address)
    return address;
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
    const std::string path = std::string(runtime) + "/bus";
    struct stat status {};
    if (stat(path.c_str(), &status) == 0 && S_ISSOCK(status.st_mode))
      return "unix:path=" + escaped_for_address(path);
  }
  return "";
}

std::vector<UnixSocket> unix_sockets_of(std::string_view address) {
  std::vector<UnixSocket> sockets;
  while (!address.empty()) {
    const std::size_t semicolon = address.find(';');
    if (auto socket = unix_socket_of(address.substr(0, semicolon)))
      sockets.push_back(std::move(*socket));
    address =
        semicolon == std::string_view::npos ? std::string_view{} : address.substr(semicolon + 1);
  }
  return sockets;
}

CallOutcome call_method(std::string_view bus_address, MethodCall call,
                        std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  call.serial = kCallSerial;
  const auto sockets = unix_sockets_of(bus_address);
  for (const UnixSocket& socket : sockets) {
    FileDescriptor fd = connected_to(socket);
    if (!fd.valid())
      continue;
    return Exchange(std::move(fd), external_authentication() + hello() + encode_method_call(call),
                    deadline)
        .run();
  }
  if (sockets.empty())
    return outcome(Status::no_bus, bus_address.empty() ? "no session bus address"
                                                       : "no usable socket in the bus address");
  return outcome(Status::no_bus, "cannot connect to the session bus");
}

}  // namespace zelto::launch::dbus
