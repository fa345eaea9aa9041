// The hand-over against a real dbus-daemon and a running instance made with GDBus, and against
// sockets that only pretend to be a bus.
#include "launch/session_bus.h"

#include <gio/gio.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "launch/remote_forwarding.h"

namespace zelto::launch {
namespace {

using std::chrono::milliseconds;
using Status = dbus::CallOutcome::Status;

// The hand-over is given only the id, while the fake instance exports its object at the path. Both
// must name the same application, the path being the id with its dots turned into slashes.
constexpr const char* kAppId = "com.zelto.desktop.Test";
constexpr const char* kAppPath = "/com/zelto/desktop/Test";

template <class T>
struct GObjectDeleter {
  void operator()(T* object) const { g_object_unref(object); }
};
template <class T>
using Owned = std::unique_ptr<T, GObjectDeleter<T>>;

// Takes over the error: the message is copied before the error is freed, so the caller's pointer
// must not be used afterwards. Null, GLib's sign of success, gives an empty string.
std::string check(GError* error) {
  std::string message = error ? error->message : "";
  if (error)
    g_error_free(error);
  return message;
}

class TempFolder {
 public:
  TempFolder() {
    // mkdtemp writes the chosen name over the six X's in place, so the pattern has to be a
    // writable string.
    std::string pattern = (std::filesystem::temp_directory_path() / "zelto-bus-XXXXXX").string();
    m_path = mkdtemp(pattern.data());
  }
  ~TempFolder() { std::filesystem::remove_all(m_path); }
  const std::filesystem::path& path() const { return m_path; }

 private:
  std::filesystem::path m_path;
};

// A private dbus-daemon for one test.
class PrivateBus {
 public:
  explicit PrivateBus(const std::filesystem::path& folder) {
    // The socket lives in the test's own folder under the name "bus", which
    // TheFirstAddressThatConnectsIsUsed relies on when it spells the path out itself.
    const std::string listen = "--address=unix:path=" + (folder / "bus").string();
    GError* error = nullptr;
    // --nofork keeps the daemon as our direct child, so the destructor can kill it.
    // --print-address=1 sends the address to stdout, which is the pipe read below.
    m_daemon.reset(g_subprocess_new(G_SUBPROCESS_FLAGS_STDOUT_PIPE, &error, "dbus-daemon",
                                    "--session", "--nofork", "--print-address=1", listen.c_str(),
                                    nullptr));
    const std::string problem = check(error);
    if (!m_daemon) {
      ADD_FAILURE() << "cannot start dbus-daemon: " << problem;
      // Leaves the address empty, which SetUp turns into a fatal failure before a test body runs.
      return;
    }
    Owned<GDataInputStream> output(
        g_data_input_stream_new(g_subprocess_get_stdout_pipe(m_daemon.get())));
    // Blocks until the daemon prints its address. That doubles as the wait for it to be listening,
    // so no test needs to sleep or retry.
    std::unique_ptr<char, decltype(&g_free)> line(
        g_data_input_stream_read_line(output.get(), nullptr, nullptr, nullptr), &g_free);
    if (line)
      m_address = line.get();
    EXPECT_FALSE(m_address.empty()) << "dbus-daemon printed no address";
  }
  ~PrivateBus() {
    if (m_daemon) {
      // The wait after the kill reaps the child, so the daemon is gone before the folder that
      // holds its socket is removed.
      g_subprocess_force_exit(m_daemon.get());
      g_subprocess_wait(m_daemon.get(), nullptr, nullptr);
    }
  }

  const std::string& address() const { return m_address; }

 private:
  Owned<GSubprocess> m_daemon;
  std::string m_address;
};

// A running instance as GApplication exports it, on its own thread and main context. Open
// answers with an error when the first URI starts with "refuse:", and not at all when it starts
// with "hold:".
class FakeInstance {
 public:
  struct Call {
    std::string method;
    std::vector<std::string> uris;
  };

  // Returns once the serving thread has either taken the name or recorded a problem, so a test can
  // call the instance right away after checking problem(). The thread starts in the body, not in
  // the initializer list, because m_thread is declared before the mutex and the flags that serve()
  // uses.
  explicit FakeInstance(const std::string& address) {
    m_thread = std::thread([this, address] { serve(address); });
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [&] { return m_ready || !m_problem.empty(); });
  }
  ~FakeInstance() {
    {
      std::lock_guard lock(m_mutex);
      m_stopping = true;
    }
    // The serving thread may be blocked in its main context and would not see m_stopping by
    // itself. A wakeup sent just before it blocks is not lost: GLib makes the next iteration
    // return at once.
    if (m_context)
      g_main_context_wakeup(m_context);
    m_thread.join();
  }

  // Read without the lock because it is written once, before the constructor returns, and not
  // changed after that.
  const std::string& problem() const { return m_problem; }

  // Returns a copy, as the serving thread may add a call while the test looks at the list.
  std::vector<Call> calls() {
    std::lock_guard lock(m_mutex);
    return m_calls;
  }

 private:
  // GDBus checks incoming arguments against this description, so Open has to stay in step with the
  // signature "asa{sv}" in open_call.
  static constexpr const char* kInterfaceXml = R"(<node>
  <interface name="org.freedesktop.Application">
    <method name="Activate"><arg type="a{sv}" direction="in"/></method>
    <method name="Open">
      <arg type="as" direction="in"/><arg type="a{sv}" direction="in"/>
    </method>
  </interface></node>)";

  void serve(const std::string& address) {
    GMainContext* context = g_main_context_new();
    // GDBus delivers the calls of a registered object to the context that was the thread default
    // at registration, so this comes before the connection and the registration. Without it
    // called() would not run on this thread.
    g_main_context_push_thread_default(context);
    GError* error = nullptr;
    // A connection made by address is a plain peer connection unless told otherwise; the
    // message-bus flag makes GDBus say Hello, without which the daemon would not route messages
    // for it.
    Owned<GDBusConnection> connection(g_dbus_connection_new_for_address_sync(
        address.c_str(),
        GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                             G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error));
    GDBusNodeInfo* node = nullptr;
    guint registration = 0;
    if (connection) {
      node = g_dbus_node_info_new_for_xml(kInterfaceXml, &error);
      static const GDBusInterfaceVTable vtable = {.method_call = &FakeInstance::called};
      // The object is exported before the name is requested. In the other order a caller could
      // find the name owned while nothing answers at the path. `this` comes back as `self` in
      // called().
      registration = g_dbus_connection_register_object(
          connection.get(), kAppPath, node->interfaces[0], &vtable, this, nullptr, &error);
    }
    if (registration != 0) {
      GVariant* owned = g_dbus_connection_call_sync(
          connection.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
          "RequestName", g_variant_new("(su)", kAppId, 4u), G_VARIANT_TYPE("(u)"),
          G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error);
      if (owned)
        g_variant_unref(owned);
    }
    {
      std::lock_guard lock(m_mutex);
      // A failed connection or registration skips the steps that follow it, so the error still
      // describes the first thing that went wrong. It is stored in the same locked section as
      // m_ready, so the constructor sees both together.
      m_problem = check(error);
      m_context = context;
      m_ready = true;
    }
    m_changed.notify_all();

    for (;;) {
      {
        std::lock_guard lock(m_mutex);
        if (m_stopping)
          break;
      }
      // Blocks until a call arrives or the destructor wakes the context, then goes round to look
      // at m_stopping again.
      g_main_context_iteration(context, TRUE);
    }
    // Answering an invocation also releases it, so the calls kept open by "hold:" are finished
    // here, while the connection still exists. The flush below pushes these late replies out
    // before the connection is dropped.
    for (GDBusMethodInvocation* held : m_held)
      g_dbus_method_invocation_return_value(held, nullptr);
    if (registration != 0)
      g_dbus_connection_unregister_object(connection.get(), registration);
    if (connection)
      g_dbus_connection_flush_sync(connection.get(), nullptr, nullptr);
    connection.reset();
    if (node)
      g_dbus_node_info_unref(node);
    // Runs what the teardown left queued on this context, without blocking, before the context is
    // released.
    while (g_main_context_iteration(context, FALSE)) {
    }
    g_main_context_pop_thread_default(context);
    g_main_context_unref(context);
  }

  // Runs on the serving thread, dispatched by the loop in serve(). It records the call and then
  // picks the answer from the first URI; Activate carries none and so gets a plain success.
  static void called(GDBusConnection*, const char*, const char*, const char*, const char* method,
                     GVariant* parameters, GDBusMethodInvocation* invocation, gpointer self) {
    auto* instance = static_cast<FakeInstance*>(self);
    Call call{.method = method};
    if (std::string_view(method) == "Open") {
      const char** uris = nullptr;
      // This format allocates only the array; the strings still belong to `parameters`. Hence they
      // are copied into the call, and only the array is freed.
      g_variant_get_child(parameters, 0, "^a&s", &uris);
      for (const char** uri = uris; uri && *uri; ++uri)
        call.uris.emplace_back(*uri);
      g_free(uris);
    }
    {
      // Recorded before the answer goes out, so a caller that has its reply is sure to find the
      // call in calls(). A held call is recorded too, which the timeout test relies on.
      std::lock_guard lock(instance->m_mutex);
      instance->m_calls.push_back(call);
    }
    const std::string first = call.uris.empty() ? "" : call.uris.front();
    if (first.starts_with("refuse:"))
      g_dbus_method_invocation_return_dbus_error(invocation, "org.example.Zelto.Refused",
                                                 "not taking links now");
    else if (first.starts_with("hold:"))
      instance->m_held.push_back(invocation);
    else
      g_dbus_method_invocation_return_value(invocation, nullptr);
  }

  std::thread m_thread;
  std::mutex m_mutex;
  std::condition_variable m_changed;
  bool m_ready = false;
  bool m_stopping = false;
  std::string m_problem;
  // Created and released by serve(). The destructor uses it only to wake the loop, before the
  // join, while the loop still keeps it alive.
  GMainContext* m_context = nullptr;
  std::vector<Call> m_calls;
  std::vector<GDBusMethodInvocation*> m_held;  // only touched on the instance's thread
};

// The body is passed as ready bytes and must match the signature. no_auto_start asks the bus not
// to start a service when nobody owns the name.
dbus::MethodCall open_call(const std::string& body) {
  return {.destination = kAppId,
          .path = kAppPath,
          .interface = "org.freedesktop.Application",
          .member = "Open",
          .signature = "asa{sv}",
          .body = body,
          .no_auto_start = true};
}

// Marshals "asa{sv}": the URIs, then an empty dictionary. The second array must be written even
// though it has no entries, because the signature promises it. 4 and 8 are the D-Bus alignments of
// strings and of dictionary entries.
std::string open_body(const std::vector<std::string>& uris) {
  dbus::Writer body;
  const auto list = body.begin_array(4);
  for (const auto& uri : uris)
    body.string(uri);
  body.end_array(list);
  body.end_array(body.begin_array(8));
  return body.take();
}

class HandOverOnABus : public testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running, so no test goes on without a bus
    // of its own.
    ASSERT_FALSE(m_bus.address().empty());
    // The hand-over finds the bus where a launched process would. Set before any thread of the
    // test reads the environment.
    setenv("DBUS_SESSION_BUS_ADDRESS", m_bus.address().c_str(), 1);
  }

  // The order matters: the bus needs the folder's path when it is built, and it is destroyed
  // first, so the daemon ends before its folder is deleted.
  TempFolder m_folder;
  PrivateBus m_bus{m_folder.path()};
};

TEST_F(HandOverOnABus, TheInstanceThatOwnsTheNameTakesActivateAndOpen) {
  FakeInstance instance(m_bus.address());
  ASSERT_EQ(instance.problem(), "");

  // No arguments become Activate; any arguments become a single Open with all of them in order.
  auto activated = hand_over_to_running_instance(kAppId, {});
  ASSERT_TRUE(activated) << activated.error().message;
  EXPECT_EQ(*activated, HandOver::handed_over);

  const std::string cwd = std::filesystem::current_path().string();
  auto opened = hand_over_to_running_instance(
      kAppId, {"mailto:a@example.com?subject=%C3%A9", "MAILTO:b@example.com", "notes.txt"});
  ASSERT_TRUE(opened) << opened.error().message;
  EXPECT_EQ(*opened, HandOver::handed_over);

  const auto calls = instance.calls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].method, "Activate");
  EXPECT_EQ(calls[1].method, "Open");
  // URIs pass through unchanged, including the upper-case scheme and the %C3%A9, while notes.txt
  // is resolved against the folder of the launching process.
  const std::vector<std::string> uris = {"mailto:a@example.com?subject=%C3%A9",
                                         "MAILTO:b@example.com", "file://" + cwd + "/notes.txt"};
  EXPECT_EQ(calls[1].uris, uris);
}

// With a bus but no owner of the name, the result is a value and not an error, so a caller can
// tell "start normally" from "something failed".
TEST_F(HandOverOnABus, NobodyOwningTheNameMeansThisLaunchIsTheFirst) {
  auto handed = hand_over_to_running_instance(kAppId, {"mailto:a@example.com"});
  ASSERT_TRUE(handed) << handed.error().message;
  EXPECT_EQ(*handed, HandOver::no_running_instance);
}

TEST_F(HandOverOnABus, ARefusalIsReportedInTheInstancesWords) {
  FakeInstance instance(m_bus.address());
  ASSERT_EQ(instance.problem(), "");
  auto handed = hand_over_to_running_instance(kAppId, {"refuse:this"});
  ASSERT_FALSE(handed);
  // The text joins a fixed introduction, the D-Bus error name and the instance's own message, so
  // changing any of them in called() or in the hand-over shows up here.
  EXPECT_EQ(handed.error().message,
            "the running instance did not take the launch: org.example.Zelto.Refused: not "
            "taking links now");
}

TEST_F(HandOverOnABus, AnInstanceThatNeverAnswersRunsOutTheTime) {
  FakeInstance instance(m_bus.address());
  ASSERT_EQ(instance.problem(), "");
  const auto start = std::chrono::steady_clock::now();
  // Calls the lower layer directly because it takes the time limit as an argument, which keeps the
  // wait at 300 ms.
  const auto outcome =
      dbus::call_method(m_bus.address(), open_call(open_body({"hold:this"})), milliseconds(300));
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(outcome.status, Status::failed);
  EXPECT_EQ(outcome.message, "no answer in time");
  // The lower bound shows that the call really waited; the upper one is wide so that a slow
  // machine does not fail the test.
  EXPECT_GE(took, milliseconds(300));
  EXPECT_LT(took, milliseconds(5000));
  ASSERT_EQ(instance.calls().size(), 1u) << "the call did reach the instance";
}

TEST_F(HandOverOnABus, TheFirstAddressThatConnectsIsUsed) {
  FakeInstance instance(m_bus.address());
  ASSERT_EQ(instance.problem(), "");
  // The socket's path with every byte escaped, after entries that cannot be used.
  std::string escaped;
  for (const char c : (m_folder.path() / "bus").string()) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    // '/' is 0x2F and becomes "%2F". The cast matters where char is signed: a byte such as 0xE9
    // would be negative, and shifting it would give an index before the start of kHex.
    escaped += '%';
    escaped += kHex[static_cast<unsigned char>(c) >> 4];
    escaped += kHex[static_cast<unsigned char>(c) & 0xf];
  }
  // In turn: a transport that is not a Unix socket, a path where nothing listens, an address form
  // that only a server can use, and at last the real socket with a guid key after it.
  const std::string address =
      "tcp:host=localhost,port=1;unix:path=" + (m_folder.path() / "nothing-here").string() +
      ";unix:tmpdir=/tmp;unix:path=" + escaped + ",guid=0123";
  const auto outcome = dbus::call_method(address, open_call(open_body({"mailto:x@example.com"})),
                                         milliseconds(5000));
  EXPECT_EQ(outcome.status, Status::returned) << outcome.message;
  ASSERT_EQ(instance.calls().size(), 1u);
  EXPECT_EQ(instance.calls()[0].uris, std::vector<std::string>{"mailto:x@example.com"});
}

TEST(SessionBus, AddressesParseIntoTheSocketsToTry) {
  using Sockets = std::vector<dbus::UnixSocket>;
  // The flag marks an abstract socket. Entries keep their order, and an unusable one is dropped
  // without spoiling its neighbours. An entry yields nothing if it names both path and abstract,
  // has an empty value, or has a bad escape: "%zz" is not hex and "%2" is cut short. "%2c" becomes
  // a comma only after the keys have been split.
  const struct {
    const char* address;
    Sockets sockets;
  } cases[] = {
      {"unix:path=/run/user/1000/bus", {{"/run/user/1000/bus", false}}},
      {"unix:path=/tmp/bus,guid=4f1b", {{"/tmp/bus", false}}},
      {"unix:guid=4f1b,abstract=/tmp/dbus-x", {{"/tmp/dbus-x", true}}},
      {"unix:path=/tmp/a%20b%2cc", {{"/tmp/a b,c", false}}},
      {"tcp:host=h,port=1;unix:path=/a;unix:abstract=b", {{"/a", false}, {"b", true}}},
      {"unix:tmpdir=/tmp;unix:dir=/tmp;unix:runtime=yes", {}},
      {"unix:path=/a,abstract=b", {}},
      {"unix:path=/a%zz", {}},
      {"unix:path=/a%2", {}},
      {"unix:path=", {}},
      {"unix:path", {}},
      {"", {}},
      {";;unix:path=/a;", {{"/a", false}}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(dbus::unix_sockets_of(c.address), c.sockets) << c.address;
}

TEST(SessionBus, WithoutAnyReachableSocketThereIsNoBus) {
  TempFolder folder;
  // No address, a missing folder, a transport that is not tried, and a path of 200 bytes, which
  // does not fit the 108 of a Linux sun_path. Each must end as no_bus, not as a failed call.
  for (const std::string& address :
       {std::string(""), "unix:path=" + (folder.path() / "no-such-folder" / "bus").string(),
        std::string("tcp:host=localhost,port=1"), "unix:path=" + std::string(200, 'x')}) {
    const auto outcome = dbus::call_method(address, open_call(open_body({})), milliseconds(2000));
    EXPECT_EQ(outcome.status, Status::no_bus) << address;
  }
}

// One connection to a socket that answers with `script` whatever it is sent, then closes.
class PretendBus {
 public:
  // The socket is bound and listening before the thread starts, so a client can connect as soon as
  // the constructor returns, even if accept has not been reached yet.
  PretendBus(const std::filesystem::path& path, std::string script) {
    m_listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The structure starts zeroed and at most size - 1 bytes are copied, so the path stays
    // null-terminated.
    path.string().copy(address.sun_path, sizeof address.sun_path - 1);
    EXPECT_EQ(bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    EXPECT_EQ(listen(m_listener, 1), 0);
    m_thread = std::thread([this, script = std::move(script)] {
      const int client = accept(m_listener, nullptr, nullptr);
      if (client < 0)
        return;
      char chunk[4096];
      std::string got;
      // Waits for the client's first complete line, so the script arrives as an answer. A client
      // that hangs up early ends the loop through n <= 0.
      while (got.find("\r\n") == std::string::npos) {
        const ssize_t n = read(client, chunk, sizeof chunk);
        if (n <= 0)
          break;
        got.append(chunk, static_cast<std::size_t>(n));
      }
      if (!script.empty()) {
        EXPECT_EQ(write(client, script.data(), script.size()), static_cast<ssize_t>(script.size()));
      }
      close(client);
    });
  }
  // The thread ends only after a client has connected, so each test must make one connection or
  // the join waits forever. The listener is closed last, when accept no longer uses it.
  ~PretendBus() {
    m_thread.join();
    close(m_listener);
  }

 private:
  int m_listener = -1;
  std::thread m_thread;
};

// The bytes of a bus's answer to Hello. The call is built only so that GDBus can copy its serial
// into the reply: the reply answers serial 1, which has to be the serial of the client's own
// Hello.
std::string hello_reply() {
  Owned<GDBusMessage> call(g_dbus_message_new_method_call(
      "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "Hello"));
  g_dbus_message_set_serial(call.get(), 1);
  Owned<GDBusMessage> reply(g_dbus_message_new_method_reply(call.get()));
  g_dbus_message_set_serial(reply.get(), 1);
  g_dbus_message_set_body(reply.get(), g_variant_new("(s)", ":1.7"));
  gsize size = 0;
  guchar* blob = g_dbus_message_to_blob(reply.get(), &size, G_DBUS_CAPABILITY_FLAGS_NONE, nullptr);
  // The size is passed explicitly because a D-Bus message contains zero bytes.
  std::string bytes(reinterpret_cast<char*>(blob), size);
  g_free(blob);
  return bytes;
}

TEST(SessionBus, ASocketThatIsNoBusEndsTheCallWithoutHanging) {
  // The status turns on whether Hello was answered. Until then every ending is no_bus; after it,
  // the same closed connection is a failed call. In "xyz" the first byte should name the byte
  // order, 'l' or 'B', and 'x' is neither.
  const struct {
    const char* what;
    std::string script;
    Status status;
    const char* message;
  } cases[] = {
      {"authentication refused", "REJECTED EXTERNAL\r\n", Status::no_bus,
       "the bus did not accept this client: REJECTED EXTERNAL"},
      {"closed at once", "", Status::no_bus,
       "the bus closed the connection before letting this client in"},
      {"no message after OK", "OK 0123\r\n", Status::no_bus, "the bus closed the connection"},
      {"garbage after OK", "OK 0123\r\nxyz", Status::no_bus,
       "malformed message from the bus: unknown byte order"},
      {"closed after Hello", "OK 0123\r\n" + hello_reply(), Status::failed,
       "the bus closed the connection"},
  };
  for (const auto& c : cases) {
    TempFolder folder;
    const auto socket = folder.path() / "bus";
    PretendBus bus(socket, c.script);
    const auto outcome = dbus::call_method("unix:path=" + socket.string(),
                                           open_call(open_body({"mailto:x"})), milliseconds(5000));
    EXPECT_EQ(outcome.status, c.status) << c.what;
    EXPECT_EQ(outcome.message, c.message) << c.what;
  }
}

}  // namespace
}  // namespace zelto::launch
