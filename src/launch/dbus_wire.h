// The D-Bus wire format, as far as a launch that hands its links over needs it: writing one method
// call and reading the header of whatever the bus sends back. Plain C++, so that a second launch
// can speak to the bus without loading GLib.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "shell/result.h"

namespace zelto::launch::dbus {

using shell::Error;
using shell::fail;
using shell::Result;

// Marshals values in little-endian order. Offsets, and so alignment, count from the first byte
// written, which must itself sit at an 8-aligned offset of the message (a body does).
class Writer {
 public:
  void byte(std::uint8_t value);
  void uint32(std::uint32_t value);
  // A string or object path: length, bytes, NUL. The text must be valid UTF-8 without NUL.
  void string(std::string_view text);
  void signature(std::string_view text);
  // A variant holding a string.
  void string_variant(std::string_view text);

  // Arrays: begin_array writes a placeholder length and the padding before the first element;
  // end_array fills the length in once the elements are written.
  struct ArrayMark {
    std::size_t length_at;
    std::size_t elements_at;
  };
  ArrayMark begin_array(std::size_t element_alignment);
  void end_array(ArrayMark mark);
  // Structs and dict entries start on 8 bytes, as does a body after its header.
  void align(std::size_t alignment);

  const std::string& bytes() const { return m_bytes; }
  std::string take() { return std::move(m_bytes); }

 private:
  std::string m_bytes;
};

struct MethodCall {
  std::uint32_t serial = 1;
  std::string_view destination;
  std::string_view path;
  std::string_view interface;
  std::string_view member;
  // The body's signature, empty for no arguments, and the body as a Writer wrote it.
  std::string_view signature;
  std::string_view body;
  // The bus must not start a service to receive the call.
  bool no_auto_start = false;
};

std::string encode_method_call(const MethodCall& call);

enum class MessageType : std::uint8_t { method_call = 1, method_return = 2, error = 3, signal = 4 };

// What a caller needs of a message from the bus: the header fields that say what it answers, and
// the body as sent (in the sender's byte order).
struct Message {
  MessageType type = MessageType::method_call;
  bool big_endian = false;
  std::uint32_t serial = 0;
  std::optional<std::uint32_t> reply_serial;
  std::string error_name;
  std::string signature;
  std::string body;
};

// The largest message this client accepts; the bus's own limit is far higher, but nothing the
// hand-over waits for comes near this.
constexpr std::size_t kMaxMessageSize = 1 << 20;

// How many bytes the message that starts `bytes` takes, or nullopt while its header has not fully
// arrived. An error when what arrived cannot be the start of a message this client accepts.
Result<std::optional<std::size_t>> message_size(std::string_view bytes);

// Reads exactly one whole message, checking every length and offset against the bytes given.
Result<Message> decode_message(std::string_view bytes);

// The body's first argument when it is a string: what an error reply says.
std::optional<std::string> first_string_argument(const Message& message);

}  // namespace zelto::launch::dbus
