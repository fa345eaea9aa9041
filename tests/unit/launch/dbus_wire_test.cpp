// The hand-written wire format, checked against GDBus: what we write must read back there
// field for field, and what GDBus writes, in either byte order, must read here.
#include "launch/dbus_wire.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace zelto::launch::dbus {
namespace {

// Lets unique_ptr drop a reference instead of calling delete. unique_ptr skips its deleter when it
// holds null, so a failed GDBus call can be wrapped as it is.
struct GObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};
using MessagePtr = std::unique_ptr<GDBusMessage, GObjectUnref>;

struct VariantUnref {
  void operator()(GVariant* value) const { g_variant_unref(value); }
};
using VariantPtr = std::unique_ptr<GVariant, VariantUnref>;

// Parses the bytes with GDBus's own reader. A parse error is recorded as a test failure and leaves
// the returned pointer null, so callers assert on it before reading any field. The const_cast is
// there because the C function takes a non-const blob.
MessagePtr read_with_gdbus(const std::string& bytes) {
  GError* error = nullptr;
  MessagePtr message(
      g_dbus_message_new_from_blob(reinterpret_cast<guchar*>(const_cast<char*>(bytes.data())),
                                   bytes.size(), G_DBUS_CAPABILITY_FLAGS_NONE, &error));
  EXPECT_EQ(error, nullptr) << (error ? error->message : "");
  if (error)
    g_error_free(error);
  return message;
}

// Serialises with GDBus in the chosen byte order. The order is set on the message itself, so it
// stays changed after the call. The string is built from pointer and size, because a D-Bus message
// is full of NUL bytes.
std::string written_by_gdbus(GDBusMessage* message, GDBusMessageByteOrder order) {
  g_dbus_message_set_byte_order(message, order);
  gsize size = 0;
  GError* error = nullptr;
  guchar* blob = g_dbus_message_to_blob(message, &size, G_DBUS_CAPABILITY_FLAGS_NONE, &error);
  EXPECT_EQ(error, nullptr) << (error ? error->message : "");
  if (error)
    g_error_free(error);
  std::string bytes(reinterpret_cast<char*>(blob), size);
  g_free(blob);
  return bytes;
}

// What the hand-over sends: a list of URIs and a dictionary of string variants.
std::string open_body(const std::vector<std::string>& uris,
                      const std::vector<std::pair<std::string, std::string>>& platform) {
  // The number given to begin_array is the alignment of the elements: 4 for strings, which start
  // with a 32-bit length, and 8 for dictionary entries, which are aligned like structs.
  Writer body;
  const auto list = body.begin_array(4);
  for (const auto& uri : uris)
    body.string(uri);
  body.end_array(list);
  const auto entries = body.begin_array(8);
  for (const auto& [key, value] : platform) {
    // Every entry starts on an 8-byte boundary of its own. Strings end at arbitrary offsets, so
    // without this the second entry would begin wherever the first one's value stopped.
    body.align(8);
    body.string(key);
    body.string_variant(value);
  }
  body.end_array(entries);
  return body.take();
}

TEST(DbusWire, AMethodCallReadsBackInGdbusFieldForField) {
  // The empty string, the percent escapes and the raw UTF-8 have to come back byte for byte;
  // nothing on the way may normalise a URI.
  const std::vector<std::string> uris = {"mailto:a@example.com?subject=%C3%A9t%C3%A9", "",
                                         "file:///home/u/r%C3%A9sum%C3%A9.pdf",
                                         "mailto:ünï@example.com"};
  // Keys of different lengths put the dictionary's entries at different paddings.
  const std::vector<std::pair<std::string, std::string>> platform = {
      {"activation-token", "tok"}, {"desktop-startup-id", "startup-1_TIME42"}, {"x", ""}};
  const std::string body = open_body(uris, platform);
  const std::string bytes = encode_method_call({
      .serial = 7,
      .destination = "com.zelto.desktop",
      .path = "/com/zelto/desktop",
      .interface = "org.freedesktop.Application",
      .member = "Open",
      .signature = "asa{sv}",
      .body = body,
      .no_auto_start = true,
  });

  const MessagePtr message = read_with_gdbus(bytes);
  ASSERT_TRUE(message);
  EXPECT_EQ(g_dbus_message_get_message_type(message.get()), G_DBUS_MESSAGE_TYPE_METHOD_CALL);
  EXPECT_EQ(g_dbus_message_get_flags(message.get()), G_DBUS_MESSAGE_FLAGS_NO_AUTO_START);
  EXPECT_EQ(g_dbus_message_get_serial(message.get()), 7u);
  EXPECT_STREQ(g_dbus_message_get_destination(message.get()), "com.zelto.desktop");
  EXPECT_STREQ(g_dbus_message_get_path(message.get()), "/com/zelto/desktop");
  EXPECT_STREQ(g_dbus_message_get_interface(message.get()), "org.freedesktop.Application");
  EXPECT_STREQ(g_dbus_message_get_member(message.get()), "Open");
  EXPECT_STREQ(g_dbus_message_get_signature(message.get()), "asa{sv}");

  // The body is borrowed from the message and must not be unreferenced here. The children fetched
  // from it below are new references, which is why those go into a VariantPtr.
  GVariant* arguments = g_dbus_message_get_body(message.get());
  ASSERT_NE(arguments, nullptr);
  VariantPtr list(g_variant_get_child_value(arguments, 0));
  ASSERT_EQ(g_variant_n_children(list.get()), uris.size());
  for (std::size_t i = 0; i < uris.size(); ++i) {
    VariantPtr uri(g_variant_get_child_value(list.get(), i));
    EXPECT_EQ(g_variant_get_string(uri.get(), nullptr), uris[i]);
  }
  VariantPtr dictionary(g_variant_get_child_value(arguments, 1));
  // The equal count, together with finding each of the distinct keys below, shows that no entry
  // was lost or added, without depending on their order.
  ASSERT_EQ(g_variant_n_children(dictionary.get()), platform.size());
  for (const auto& [key, value] : platform) {
    // The lookup also yields null when the value has another type than string, so this checks the
    // variant's type as well as the key.
    VariantPtr found(g_variant_lookup_value(dictionary.get(), key.c_str(), G_VARIANT_TYPE_STRING));
    ASSERT_TRUE(found) << key;
    EXPECT_EQ(g_variant_get_string(found.get(), nullptr), value);
  }
}

TEST(DbusWire, CallsWithoutArgumentsOrWithEmptyContainersReadBackInGdbus) {
  struct Case {
    const char* what;
    std::string signature;
    std::string body;
    const char* expected_body;  // GVariant text, or nullptr for no body
  };
  // The array is closed as soon as it is opened. The wire format wants the padding up to the
  // element alignment even with no elements, so an empty dictionary takes 4 length bytes and 4
  // bytes of padding.
  Writer empty_dictionary;
  empty_dictionary.end_array(empty_dictionary.begin_array(8));
  const Case cases[] = {
      {"no body", "", "", nullptr},
      {"an empty dictionary", "a{sv}", empty_dictionary.take(), "(@a{sv} {},)"},
      {"an empty list and dictionary", "asa{sv}", open_body({}, {}), "(@as [], @a{sv} {})"},
  };
  for (const Case& c : cases) {
    const std::string bytes = encode_method_call({
        .destination = "org.freedesktop.DBus",
        .path = "/org/freedesktop/DBus",
        .interface = "org.freedesktop.DBus",
        .member = "Hello",
        .signature = c.signature,
        .body = c.body,
    });
    // The header is padded to a multiple of 8 before the body starts, so the whole message and its
    // body leave the same remainder. With no body at all, the message length must itself be
    // divisible by 8.
    EXPECT_EQ(bytes.size() % 8, c.body.size() % 8) << c.what << ": the header ends on 8 bytes";
    const MessagePtr message = read_with_gdbus(bytes);
    ASSERT_TRUE(message) << c.what;
    EXPECT_EQ(g_dbus_message_get_flags(message.get()), G_DBUS_MESSAGE_FLAGS_NONE) << c.what;
    GVariant* body = g_dbus_message_get_body(message.get());
    if (c.expected_body == nullptr) {
      EXPECT_EQ(body, nullptr) << c.what;
      continue;
    }
    ASSERT_NE(body, nullptr) << c.what;
    // TRUE asks for type annotations. Without them an empty list and an empty dictionary would
    // print without their types, and a wrong signature could go unnoticed.
    std::unique_ptr<gchar, decltype(&g_free)> text(g_variant_print(body, TRUE), &g_free);
    EXPECT_STREQ(text.get(), c.expected_body) << c.what;
  }
}

// Messages as the bus and a running instance send them, in both byte orders.
class ReadsGdbusMessages : public testing::TestWithParam<GDBusMessageByteOrder> {};

TEST_P(ReadsGdbusMessages, AReplyWithItsSerialAndBody) {
  MessagePtr call(g_dbus_message_new_method_call("com.zelto.desktop", "/com/zelto/desktop",
                                                 "org.freedesktop.Application", "Open"));
  // The serial has to be set before the reply is made, since GDBus copies it from the call into
  // the reply's reply serial.
  g_dbus_message_set_serial(call.get(), 2);
  MessagePtr reply(g_dbus_message_new_method_reply(call.get()));
  // Four different bytes make a mistake in byte order visible: read the wrong way round, this
  // would come out as 0x04030201.
  g_dbus_message_set_serial(reply.get(), 0x01020304);
  g_dbus_message_set_sender(reply.get(), ":1.42");
  g_dbus_message_set_destination(reply.get(), ":1.43");
  // A body of containers this client never reads, so that its extent must be taken as given.
  g_dbus_message_set_body(reply.get(), g_variant_new_parsed("([{'k', <(uint64 5, [<'v'>])>}],)"));

  const std::string bytes = written_by_gdbus(reply.get(), GetParam());
  auto size = message_size(bytes);
  // Two questions are asked here: whether the header was acceptable, and whether enough of it was
  // there to know the size. Only then is the double dereference below allowed.
  ASSERT_TRUE(size && *size);
  EXPECT_EQ(**size, bytes.size());
  auto message = decode_message(bytes);
  ASSERT_TRUE(message) << message.error().message;
  EXPECT_EQ(message->type, MessageType::method_return);
  EXPECT_EQ(message->big_endian, GetParam() == G_DBUS_MESSAGE_BYTE_ORDER_BIG_ENDIAN);
  EXPECT_EQ(message->serial, 0x01020304u);
  EXPECT_EQ(message->reply_serial, 2u);
  EXPECT_EQ(message->signature, "a{sv}");
  // The first argument is a dictionary, so there is no string to return; this must be an empty
  // result and not an error.
  EXPECT_EQ(first_string_argument(*message), std::nullopt);
}

TEST_P(ReadsGdbusMessages, AnErrorWithItsNameAndText) {
  MessagePtr call(g_dbus_message_new_method_call("com.zelto.desktop", "/com/zelto/desktop",
                                                 "org.freedesktop.Application", "Open"));
  g_dbus_message_set_serial(call.get(), 9);
  MessagePtr error(g_dbus_message_new_method_error_literal(call.get(), "org.example.Zelto.Refused",
                                                           "not taking links now — «später»"));
  g_dbus_message_set_serial(error.get(), 3);
  g_dbus_message_set_sender(error.get(), "org.freedesktop.DBus");

  // GDBus carries the error text as the message's single string argument, so it is read back
  // through first_string_argument, while the error name travels in a header field.
  auto message = decode_message(written_by_gdbus(error.get(), GetParam()));
  ASSERT_TRUE(message) << message.error().message;
  EXPECT_EQ(message->type, MessageType::error);
  EXPECT_EQ(message->reply_serial, 9u);
  EXPECT_EQ(message->error_name, "org.example.Zelto.Refused");
  EXPECT_EQ(first_string_argument(*message), "not taking links now — «später»");
}

TEST_P(ReadsGdbusMessages, ASignalWhoseFieldsAreAllSteppedOver) {
  MessagePtr signal(
      g_dbus_message_new_signal("/org/freedesktop/DBus", "org.freedesktop.DBus", "NameAcquired"));
  g_dbus_message_set_serial(signal.get(), 4);
  g_dbus_message_set_sender(signal.get(), "org.freedesktop.DBus");
  g_dbus_message_set_destination(signal.get(), ":1.43");
  g_dbus_message_set_body(signal.get(), g_variant_new("(s)", ":1.43"));

  auto message = decode_message(written_by_gdbus(signal.get(), GetParam()));
  ASSERT_TRUE(message) << message.error().message;
  EXPECT_EQ(message->type, MessageType::signal);
  // A signal answers nothing, so the reply serial must be absent rather than 0, and the error name
  // stays empty.
  EXPECT_EQ(message->reply_serial, std::nullopt);
  EXPECT_EQ(message->error_name, "");
  EXPECT_EQ(first_string_argument(*message), ":1.43");
}

INSTANTIATE_TEST_SUITE_P(ByteOrder, ReadsGdbusMessages,
                         testing::Values(G_DBUS_MESSAGE_BYTE_ORDER_LITTLE_ENDIAN,
                                         G_DBUS_MESSAGE_BYTE_ORDER_BIG_ENDIAN),
                         [](const auto& order) {
                           // The returned text becomes part of the test's name, where GoogleTest
                           // accepts only letters, digits and underscores.
                           return order.param == G_DBUS_MESSAGE_BYTE_ORDER_BIG_ENDIAN ? "Big"
                                                                                      : "Little";
                         });

// A reply to serial 2 with one header field of the given type and value bytes, little-endian; the
// value starts at `value_alignment`.
std::string reply_with_field(std::uint8_t code, std::string_view type, std::string_view value,
                             std::size_t value_alignment = 1) {
  // Writes a valid message up to the value of its second field, then appends that value unchecked,
  // so that a test can supply bytes the Writer would not produce.
  Writer header;
  // The length 4 is given explicitly because the literal holds a NUL. The bytes are the
  // little-endian mark, the type for a method return, no flags and protocol version 1.
  for (const char c : std::string_view("l\2\0\1", 4))
    header.byte(static_cast<std::uint8_t>(c));
  // The body length comes first, 0 as there is no body, and then this message's own serial.
  header.uint32(0);
  header.uint32(5);
  // The array's length sits at offset 12 and its elements start at 16. The reply serial field
  // fills bytes 16 to 23, so the field under test begins at 24.
  const auto fields = header.begin_array(8);
  header.align(8);
  header.byte(5);
  header.signature("u");
  header.uint32(2);
  header.align(8);
  header.byte(code);
  header.signature(type);
  header.align(value_alignment);
  std::string bytes = header.take();
  bytes.append(value);
  // The field array's length, filled in by hand: the value went in as raw bytes.
  const auto length = static_cast<std::uint32_t>(bytes.size() - fields.elements_at);
  // Least significant byte first, to match the little-endian mark. With a type "s" and an 8-byte
  // value, the value starts at 28 and ends at 36, so the length stored is 36 - 16 = 20.
  for (int i = 0; i < 4; ++i)
    bytes[fields.length_at + i] = static_cast<char>((length >> (8 * i)) & 0xff);
  // The header is padded to 8 bytes even before an empty body, and this padding is not part of the
  // array's length: 36 bytes grow to 40 while the length stays 20.
  bytes.resize((bytes.size() + 7) / 8 * 8, '\0');
  return bytes;
}

TEST(DbusWire, RefusesWhatCannotBeAWholeMessage) {
  MessagePtr call(g_dbus_message_new_method_call("a.b", "/a", "a.b", "M"));
  g_dbus_message_set_serial(call.get(), 2);
  MessagePtr error(g_dbus_message_new_method_error_literal(call.get(), "a.b.E", "text"));
  g_dbus_message_set_serial(error.get(), 3);
  const std::string good = written_by_gdbus(error.get(), G_DBUS_MESSAGE_BYTE_ORDER_LITTLE_ENDIAN);
  // The untouched message must decode. Otherwise the altered copies below could be refused for a
  // reason that has nothing to do with the alteration.
  ASSERT_TRUE(decode_message(good));

  std::string bad_order = good;
  bad_order[0] = 'x';
  std::string bad_version = good;
  bad_version[3] = 2;
  std::string huge_body = good;
  // Bytes 4 to 7 hold the body length, which becomes 0x7fffffff here. It has to be refused from
  // the header alone, as no such body follows.
  huge_body.replace(4, 4, std::string("\xff\xff\xff\x7f", 4));
  std::string serial_zero = good;
  serial_zero.replace(8, 4, std::string(4, '\0'));
  // The field array ends inside its first field; the body takes the rest, so the sizes add up.
  std::string field_past_its_array = good;
  // Four bytes hold just a field's code and its one-letter signature, so the value lies outside
  // the array.
  field_past_its_array.replace(12, 4, std::string("\4\0\0\0", 4));
  // An array of 4 bytes ends at 20 and the header is padded to 24, which leaves size - 24 for the
  // body. Writing the low byte alone works as long as that remainder is below 256.
  field_past_its_array[4] = static_cast<char>(good.size() - 24);
  std::string deep_variant;  // variants in variants, far past any allowed nesting
  for (int i = 0; i < 200; ++i)
    deep_variant += std::string("\1v\0", 3);
  // The reason is a fragment of the expected error text. Byte strings with embedded NULs are given
  // an explicit length, since they would otherwise end at the first one.
  const struct {
    const char* what;
    std::string bytes;
    const char* reason;
  } cases[] = {
      {"an unknown byte order", bad_order, "unknown byte order"},
      {"another protocol version", bad_version, "unknown protocol version"},
      {"a body larger than accepted", huge_body, "larger than expected"},
      {"serial 0", serial_zero, "serial 0"},
      {"a header field running past its array", field_past_its_array, "runs past its end"},
      {"one byte short", good.substr(0, good.size() - 1), "not one whole message"},
      {"one byte more", good + '\0', "not one whole message"},
      {"a string without its NUL", reply_with_field(7, "s", std::string("\3\0\0\0abcd", 8), 4),
       "without its terminating NUL"},
      {"a string longer than the message",
       reply_with_field(7, "s", std::string("\xff\0\0\0a\0", 6), 4), "runs past its end"},
      {"an unknown type code", reply_with_field(7, "z", ""), "unknown type code 'z'"},
      {"a field of two types",
       reply_with_field(7, "ss", std::string("\1\0\0\0a\0\0\0\1\0\0\0b\0", 14), 4),
       "more than one type"},
      {"an unclosed struct", reply_with_field(7, "(s", std::string("\1\0\0\0a\0", 6), 8),
       "unclosed struct"},
      {"variants nested too deep", reply_with_field(7, "v", deep_variant), "nested too deep"},
  };
  for (const auto& c : cases) {
    auto message = decode_message(c.bytes);
    ASSERT_FALSE(message) << c.what;
    // Checking the reason and not just the refusal makes sure each input reaches the check it was
    // built for.
    EXPECT_NE(message.error().message.find(c.reason), std::string::npos)
        << c.what << ": " << message.error().message;
  }

  // A known field of an unexpected type is stepped over, not misread.
  auto odd = decode_message(reply_with_field(4, "u", std::string("\7\0\0\0", 4)));
  // Field 4 is the error name, which should be a string but arrives as a number. The reply serial
  // beside it must still be read.
  ASSERT_TRUE(odd) << odd.error().message;
  EXPECT_EQ(odd->error_name, "");
  EXPECT_EQ(odd->reply_serial, 2u);
}

TEST(DbusWire, TheSizeIsKnownOnlyOnceTheFixedHeaderHasArrived) {
  MessagePtr signal(g_dbus_message_new_signal("/a", "a.b", "S"));
  g_dbus_message_set_serial(signal.get(), 1);
  const std::string bytes = written_by_gdbus(signal.get(), G_DBUS_MESSAGE_BYTE_ORDER_BIG_ENDIAN);
  // Too few bytes is not an error but an unknown size, from an empty buffer up to 15 bytes, so a
  // reader can simply go on receiving.
  for (std::size_t arrived = 0; arrived < 16; ++arrived) {
    auto size = message_size(std::string_view(bytes).substr(0, arrived));
    ASSERT_TRUE(size) << arrived;
    EXPECT_EQ(*size, std::nullopt) << arrived;
  }
  // Sixteen bytes include both the body length and the field array's length, and the total follows
  // from these: 16 plus the array, padded to 8, plus the body.
  auto size = message_size(std::string_view(bytes).substr(0, 16));
  ASSERT_TRUE(size && *size);
  EXPECT_EQ(**size, bytes.size());
}

}  // namespace
}  // namespace zelto::launch::dbus
