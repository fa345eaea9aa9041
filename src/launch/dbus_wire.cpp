/*
 * Turns one method call into D-Bus bytes and takes received bytes apart again. Writer appends
 * little-endian values to a growing buffer, while Reader walks a fixed view in either byte order;
 * both count alignment from the first byte of their buffer. A receiver asks message_size how long
 * the incoming message is until it gets a number, then gives exactly that many bytes to
 * decode_message, whose result first_string_argument can read. Failures on the reading side travel
 * as Result errors, and the first one ends the parse.
 */
#include "launch/dbus_wire.h"

namespace zelto::launch::dbus {
namespace {

// Fixed part of every header: endianness, type, flags, version, body length, serial, and the
// length of the header field array.
constexpr std::size_t kFixedHeaderSize = 16;
constexpr std::uint8_t kProtocolVersion = 1;
constexpr std::uint8_t kNoAutoStartFlag = 0x2;
// Containers may nest 64 deep (32 arrays and 32 structs); more is a malformed message, and
// stopping there keeps the recursion below bounded whatever arrives.
constexpr int kMaxNesting = 64;

// The path, interface, member and destination codes are only written here, the error name and
// reply serial only read, and the signature both. Any other code in a received header is skipped
// by its type.
enum HeaderField : std::uint8_t {
  kPath = 1,
  kInterface = 2,
  kMember = 3,
  kErrorName = 4,
  kReplySerial = 5,
  kDestination = 6,
  kSignature = 8,
};

// Rounds up to the next multiple: padded(13, 8) is 20 / 8 * 8 = 16, and padded(16, 8) stays 16.
// The alignment must not be 0.
constexpr std::size_t padded(std::size_t offset, std::size_t alignment) {
  return (offset + alignment - 1) / alignment * alignment;
}

// An array aligns to 4 because its uint32 length comes first; structs and dict entries align to 8
// whatever they hold.
std::size_t alignment_of(char type_code) {
  switch (type_code) {
    case 'n':
    case 'q':
      return 2;
    case 'b':
    case 'i':
    case 'u':
    case 'h':
    case 's':
    case 'o':
    case 'a':
      return 4;
    case 'x':
    case 't':
    case 'd':
    case '(':
    case '{':
      return 8;
    default:  // 'y', 'g', 'v'
      return 1;
  }
}

std::unexpected<Error> malformed(std::string_view what) {
  return fail("malformed message from the bus: " + std::string(what));
}

// Reads values in the message's byte order, never past the end of the bytes it was given.
class Reader {
 public:
  // `position` may lie inside `bytes`, since alignment still counts from bytes[0]; it must not
  // exceed the size, because skip subtracts it from the size.
  Reader(std::string_view bytes, bool big_endian, std::size_t position)
      : m_bytes(bytes), m_big_endian(big_endian), m_position(position) {}

  std::size_t position() const { return m_position; }

  Result<> align(std::size_t alignment) { return skip(padded(m_position, alignment) - m_position); }

  // A value of a fixed size, aligned to that size.
  Result<> skip_aligned(std::size_t size) {
    if (auto aligned = align(size); !aligned)
      return aligned;
    return skip(size);
  }

  Result<> skip(std::size_t count) {
    // Compared with what is left rather than by adding to the position, so a huge count cannot
    // wrap round and pass. The position never exceeds the size, which keeps the subtraction from
    // wrapping too.
    if (count > m_bytes.size() - m_position)
      return malformed("a value runs past its end");
    m_position += count;
    return {};
  }

  Result<std::uint8_t> byte() {
    if (auto room = skip(1); !room)
      return std::unexpected(room.error());
    return static_cast<std::uint8_t>(m_bytes[m_position - 1]);
  }

  Result<std::uint32_t> uint32() {
    if (auto room = skip_aligned(4); !room)
      return std::unexpected(room.error());
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
      // The cast to an unsigned octet keeps a byte such as 0xff from being sign-extended over the
      // higher bits. The bytes 00 00 01 02 give 258 in big-endian order, as do 02 01 00 00 in
      // little-endian.
      const auto octet = static_cast<std::uint8_t>(m_bytes[m_position - 4 + i]);
      value |= static_cast<std::uint32_t>(octet) << (m_big_endian ? 8 * (3 - i) : 8 * i);
    }
    return value;
  }

  // A string or object path: the length, the bytes and a terminating NUL.
  Result<std::string> string() {
    auto length = uint32();
    if (!length)
      return std::unexpected(length.error());
    return text_of_length(*length);
  }

  // Unlike string(), the length is a single byte and nothing is aligned.
  Result<std::string> signature() {
    auto length = byte();
    if (!length)
      return std::unexpected(length.error());
    return text_of_length(*length);
  }

  // Steps over one value of the single complete type that starts at types[at], and moves `at`
  // past that type.
  Result<> skip_value(std::string_view types, std::size_t& at, int depth = 0) {
    if (depth > kMaxNesting)
      return malformed("containers nested too deep");
    if (at >= types.size())
      return malformed("a signature ends too early");
    const char code = types[at++];
    switch (code) {
      case 'y':
        return skip(1);
      case 'n':
      case 'q':
      case 'b':
      case 'i':
      case 'u':
      case 'h':
      case 'x':
      case 't':
      case 'd':
        // For these types the size equals the alignment, so one number serves for both: an 'x'
        // takes 8 bytes on an 8-byte boundary.
        return skip_aligned(alignment_of(code));
      case 's':
      case 'o':
        return discard(string());
      case 'g':
        return discard(signature());
      case 'v': {
        auto inner = signature();
        if (!inner)
          return std::unexpected(inner.error());
        // The variant brings its own signature, so its value is walked with a separate index; `at`
        // already stands past the 'v'. An empty inner signature fails in the nested call.
        std::size_t inner_at = 0;
        auto skipped = skip_value(*inner, inner_at, depth + 1);
        if (skipped && inner_at != inner->size())
          return malformed("a variant holds more than one type");
        return skipped;
      }
      case 'a': {
        auto length = uint32();
        if (!length)
          return std::unexpected(length.error());
        if (at >= types.size())
          return malformed("an array without an element type");
        // The elements are stepped over as a block: only their type's extent is needed.
        if (auto aligned = align(alignment_of(types[at])); !aligned)
          return aligned;
        // The length leaves out the padding before the first element, so the alignment above has
        // to come first, even for an empty array.
        if (auto skipped = skip(*length); !skipped)
          return skipped;
        // The type must be passed over even when the array has no elements: for "a{sv}u", `at`
        // ends on the 'u'.
        return end_of_type(types, at, depth + 1);
      }
      case '(':
      case '{': {
        const char close = code == '(' ? ')' : '}';
        if (auto aligned = align(8); !aligned)
          return aligned;
        while (at < types.size() && types[at] != close) {
          if (auto member = skip_value(types, at, depth + 1); !member)
            return member;
        }
        if (at >= types.size())
          return malformed("an unclosed struct in a signature");
        ++at;
        return {};
      }
      default:
        return malformed(std::string("unknown type code '") + code + "'");
    }
  }

 private:
  static Result<> discard(const Result<std::string>& value) {
    if (!value)
      return std::unexpected(value.error());
    return {};
  }

  // The 1 for the NUL is added after widening: with a 64-bit size_t, a length of 0xffffffff
  // becomes 0x100000000 and fails the bounds check instead of wrapping to 0.
  Result<std::string> text_of_length(std::uint32_t length) {
    const std::size_t start = m_position;
    if (auto room = skip(std::size_t{length} + 1); !room)
      return std::unexpected(room.error());
    if (m_bytes[start + length] != '\0')
      return malformed("a string without its terminating NUL");
    return std::string(m_bytes.substr(start, length));
  }

  // Moves `at` past the single complete type that starts there, without reading any value.
  static Result<> end_of_type(std::string_view types, std::size_t& at, int depth) {
    if (depth > kMaxNesting)
      return malformed("containers nested too deep");
    if (at >= types.size())
      return malformed("a signature ends too early");
    const char code = types[at++];
    // An array's type is the 'a' plus one complete element type, so "aas" takes three characters
    // through two nested calls.
    if (code == 'a')
      return end_of_type(types, at, depth + 1);
    if (code == '(' || code == '{') {
      const char close = code == '(' ? ')' : '}';
      while (at < types.size() && types[at] != close) {
        if (auto member = end_of_type(types, at, depth + 1); !member)
          return member;
      }
      if (at >= types.size())
        return malformed("an unclosed struct in a signature");
      ++at;
    }
    return {};
  }

  std::string_view m_bytes;
  bool m_big_endian;
  std::size_t m_position;
};

// A field is a struct of its code and a variant, hence the 8-byte start and the signature before
// the value. Code, signature length, type letter and NUL fill four bytes, so the uint32 length of
// a string value follows without padding. A "g" value has a one-byte length and needs its own
// branch.
void write_field(Writer& header, HeaderField field, std::string_view type, std::string_view value) {
  header.align(8);
  header.byte(field);
  header.signature(type);
  if (type == "g")
    header.signature(value);
  else
    header.string(value);
}

}  // namespace

void Writer::align(std::size_t alignment) {
  m_bytes.resize(padded(m_bytes.size(), alignment), '\0');
}

void Writer::byte(std::uint8_t value) {
  m_bytes.push_back(static_cast<char>(value));
}

void Writer::uint32(std::uint32_t value) {
  align(4);
  for (int i = 0; i < 4; ++i)
    m_bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

// The length excludes the NUL: "ab" at an aligned offset becomes 02 00 00 00 61 62 00.
void Writer::string(std::string_view text) {
  uint32(static_cast<std::uint32_t>(text.size()));
  m_bytes.append(text);
  m_bytes.push_back('\0');
}

// The length is written as one byte, so the text may be at most 255 bytes long.
void Writer::signature(std::string_view text) {
  byte(static_cast<std::uint8_t>(text.size()));
  m_bytes.append(text);
  m_bytes.push_back('\0');
}

void Writer::string_variant(std::string_view text) {
  signature("s");
  string(text);
}

Writer::ArrayMark Writer::begin_array(std::size_t element_alignment) {
  // Aligned here, before the offset is taken; otherwise uint32 would insert its padding after
  // length_at was recorded, and end_array would overwrite the wrong bytes.
  align(4);
  const std::size_t length_at = m_bytes.size();
  uint32(0);
  // The padding before the first element is there even when there is none, and is not counted.
  align(element_alignment);
  return {.length_at = length_at, .elements_at = m_bytes.size()};
}

// Call this right after the last element, before any further padding, because everything written
// since elements_at is counted. With elements from offset 16 and the buffer at 45 bytes, the
// length is 29. The mark holds offsets, which stay good when the buffer reallocates.
void Writer::end_array(ArrayMark mark) {
  const auto length = static_cast<std::uint32_t>(m_bytes.size() - mark.elements_at);
  for (int i = 0; i < 4; ++i)
    m_bytes[mark.length_at + i] = static_cast<char>((length >> (8 * i)) & 0xff);
}

std::string encode_method_call(const MethodCall& call) {
  Writer header;
  header.byte('l');
  header.byte(static_cast<std::uint8_t>(MessageType::method_call));
  header.byte(call.no_auto_start ? kNoAutoStartFlag : 0);
  header.byte(kProtocolVersion);
  header.uint32(static_cast<std::uint32_t>(call.body.size()));
  header.uint32(call.serial);
  // The length lands at offset 12 and the fields start at 16, which is kFixedHeaderSize.
  const auto fields = header.begin_array(8);
  write_field(header, kPath, "o", call.path);
  write_field(header, kInterface, "s", call.interface);
  write_field(header, kMember, "s", call.member);
  write_field(header, kDestination, "s", call.destination);
  if (!call.signature.empty())
    write_field(header, kSignature, "g", call.signature);
  header.end_array(fields);
  // This padding belongs to neither the field array's length nor the body's. It puts the body on
  // an 8-byte boundary, so the alignment its own Writer counted from 0 still holds in the message.
  header.align(8);
  std::string message = header.take();
  message.append(call.body);
  return message;
}

Result<std::optional<std::size_t>> message_size(std::string_view bytes) {
  if (bytes.empty())
    return std::nullopt;
  // Judged from the first byte alone, so a stream that cannot be D-Bus fails at once instead of
  // waiting for 16 bytes.
  if (bytes[0] != 'l' && bytes[0] != 'B')
    return malformed("unknown byte order");
  if (bytes.size() < kFixedHeaderSize)
    return std::nullopt;
  if (static_cast<std::uint8_t>(bytes[3]) != kProtocolVersion)
    return malformed("unknown protocol version");
  Reader fixed(bytes.substr(0, kFixedHeaderSize), bytes[0] == 'B', 4);
  const auto body_length = fixed.uint32();
  // Read only to move on to the field array's length behind it; decode_message checks its value.
  const auto serial = fixed.uint32();
  const auto fields_length = fixed.uint32();
  if (!body_length || !serial || !fields_length)
    return malformed("a short header");
  // Checked one by one before adding, so that the sum cannot wrap.
  if (*body_length > kMaxMessageSize || *fields_length > kMaxMessageSize)
    return fail("a message from the bus is larger than expected");
  // With 29 bytes of fields and a 10-byte body, the fields end at 45, the body starts at 48 and
  // the message takes 58 bytes.
  const std::size_t size = padded(kFixedHeaderSize + *fields_length, 8) + *body_length;
  // Two lengths that each pass the limit can still exceed it together.
  if (size > kMaxMessageSize)
    return fail("a message from the bus is larger than expected");
  return size;
}

Result<Message> decode_message(std::string_view bytes) {
  auto size = message_size(bytes);
  if (!size)
    return std::unexpected(size.error());
  if (!*size || **size != bytes.size())
    return malformed("the bytes given are not one whole message");

  Message message;
  message.big_endian = bytes[0] == 'B';
  message.type = static_cast<MessageType>(static_cast<std::uint8_t>(bytes[1]));
  // The three reads below are dereferenced unchecked because message_size has already established
  // that the fixed header is there.
  Reader fixed(bytes, message.big_endian, 4);
  const std::uint32_t body_length = *fixed.uint32();
  message.serial = *fixed.uint32();
  const std::uint32_t fields_length = *fixed.uint32();
  if (message.serial == 0)
    return malformed("serial 0");

  const std::size_t fields_end = kFixedHeaderSize + fields_length;
  // The view ends with the fields, so no field can read into the body, but it starts at the
  // message's first byte to keep alignment right.
  Reader fields(bytes.substr(0, fields_end), message.big_endian, kFixedHeaderSize);
  while (fields.position() < fields_end) {
    if (auto aligned = fields.align(8); !aligned)
      return std::unexpected(aligned.error());
    auto code = fields.byte();
    if (!code)
      return std::unexpected(code.error());
    auto type = fields.signature();
    if (!type)
      return std::unexpected(type.error());
    // Code and type must both match; a known code with another type is skipped like an unknown
    // one. If a field is repeated, the last one wins.
    if (*code == kErrorName && *type == "s") {
      auto name = fields.string();
      if (!name)
        return std::unexpected(name.error());
      message.error_name = std::move(*name);
    } else if (*code == kReplySerial && *type == "u") {
      auto serial = fields.uint32();
      if (!serial)
        return std::unexpected(serial.error());
      message.reply_serial = *serial;
    } else if (*code == kSignature && *type == "g") {
      auto signature = fields.signature();
      if (!signature)
        return std::unexpected(signature.error());
      message.signature = std::move(*signature);
    } else {
      // Fields this client has no use for, known or not, are stepped over whatever their type.
      std::size_t at = 0;
      auto skipped = fields.skip_value(*type, at);
      if (!skipped)
        return std::unexpected(skipped.error());
      if (at != type->size())
        return malformed("a header field holds more than one type");
    }
  }
  // The size check above guarantees that the padded start and the whole body lie within `bytes`.
  // The body is copied, so the message does not depend on the caller's buffer.
  message.body = std::string(bytes.substr(padded(fields_end, 8), body_length));
  return message;
}

std::optional<std::string> first_string_argument(const Message& message) {
  if (!message.signature.starts_with('s'))
    return std::nullopt;
  // Offsets restart at 0 here, which is right because a body begins on an 8-byte boundary. A body
  // too short for its string gives nullopt, not an error.
  Reader body(message.body, message.big_endian, 0);
  auto text = body.string();
  if (!text)
    return std::nullopt;
  return std::move(*text);
}

}  // namespace zelto::launch::dbus
