// The hand-over against a real dbus-daemon and a running instance made with GDBus, and against
// addresses and sockets where no bus can be had.
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "launch/application_call.h"
#include "launch/remote_forwarding.h"
#include "launch/session_bus.h"

namespace zelto::launch {
namespace {

using std::chrono::milliseconds;

constexpr const char* kAppId = "com.zelto.desktop.Test-App";
// The object path belonging to kAppId: dots become slashes and the hyphen becomes an underscore,
// as object paths allow no hyphens. The two constants must be changed together.
constexpr const char* kAppPath = "/com/zelto/desktop/Test_App";

template <class T>
struct GObjectDeleter {
  void operator()(T* object) const { g_object_unref(object); }
};
template <class T>
using Owned = std::unique_ptr<T, GObjectDeleter<T>>;

// Takes over the error: it is freed here, so the caller's pointer must not be used afterwards. No
// error gives an empty string, which the tests compare against.
std::string check(GError* error) {
  std::string message = error ? error->message : "";
  if (error)
    g_error_free(error);
  return message;
}

// Percent-escapes characters that have a meaning in a D-Bus address or are not allowed in one,
// such as a comma or a space, so that any folder name can be put after "path=".
std::string escaped_for_address(const std::filesystem::path& path) {
  std::unique_ptr<char, decltype(&g_free)> escaped(g_dbus_address_escape_value(path.c_str()),
                                                   &g_free);
  return escaped.get();
}

class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zelto-bus-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so it needs a writable string and not a literal.
    m_path = mkdtemp(pattern.data());
  }
  ~TempFolder() { std::filesystem::remove_all(m_path); }
  const std::filesystem::path& path() const { return m_path; }

 private:
  std::filesystem::path m_path;
};

// An environment variable set (or, given nullopt, unset) for as long as this lives. The hand-over
// reads the environment as a launched process finds it.
class ScopedVariable {
 public:
  // Only the pointer to the name is kept, so the name must outlive this object; string literals
  // do.
  ScopedVariable(const char* name, std::optional<std::string> value) : m_name(name) {
    // The old value is copied before anything is set, because the pointer from getenv may no
    // longer be valid once the variable changes.
    if (const char* old = std::getenv(name))
      m_old = old;
    set(value);
  }
  ~ScopedVariable() { set(m_old); }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  // An empty string and nullopt are different states: the first leaves the variable present with
  // no text, the second removes it. The destructor relies on this to restore a variable that was
  // not set before.
  void set(const std::optional<std::string>& value) {
    if (value)
      setenv(m_name, value->c_str(), 1);
    else
      unsetenv(m_name);
  }

  const char* m_name;
  std::optional<std::string> m_old;
};

// A private dbus-daemon listening on `socket`.
class PrivateBus {
 public:
  // Returns once the daemon has printed its address, so clients can connect straight away without
  // polling for the socket. If it cannot be started, a failure is recorded and the address stays
  // empty, which callers have to check.
  explicit PrivateBus(const std::filesystem::path& socket) {
    const std::string listen = "--address=unix:path=" + escaped_for_address(socket);
    GError* error = nullptr;
    // Without forking, the process started here is the daemon itself, so that stop() ends the bus
    // and not merely a launcher. The address goes to standard output, which is the pipe read
    // below.
    m_daemon.reset(g_subprocess_new(G_SUBPROCESS_FLAGS_STDOUT_PIPE, &error, "dbus-daemon",
                                    "--session", "--nofork", "--print-address=1", listen.c_str(),
                                    nullptr));
    const std::string problem = check(error);
    if (!m_daemon) {
      ADD_FAILURE() << "cannot start dbus-daemon: " << problem;
      return;
    }
    Owned<GDataInputStream> output(
        g_data_input_stream_new(g_subprocess_get_stdout_pipe(m_daemon.get())));
    // Blocks until a line arrives. If the daemon exits without printing one, the result is null
    // and m_address stays empty.
    std::unique_ptr<char, decltype(&g_free)> line(
        g_data_input_stream_read_line(output.get(), nullptr, nullptr, nullptr), &g_free);
    if (line)
      m_address = line.get();
    EXPECT_FALSE(m_address.empty()) << "dbus-daemon printed no address";
  }
  ~PrivateBus() { stop(); }

  const std::string& address() const { return m_address; }

  // May be called more than once: a test can end the bus early, and the destructor then finds no
  // daemon. Waiting after the forced exit means the process is gone by the time this returns.
  void stop() {
    if (!m_daemon)
      return;
    g_subprocess_force_exit(m_daemon.get());
    g_subprocess_wait(m_daemon.get(), nullptr, nullptr);
    m_daemon.reset();
  }

 private:
  Owned<GSubprocess> m_daemon;
  std::string m_address;
};

// A running instance as GApplication exports it, on its own thread and main context. Open
// answers with an error when the first URI starts with "refuse:", and not at all when it starts
// with "hold:".
class FakeInstance {
 public:
  // What one incoming call looked like to the instance, copied out of GDBus's data so that the
  // test's thread can examine it later.
  struct Call {
    std::string method;
    std::string signature;
    bool no_auto_start = false;
    std::vector<std::string> uris;
    std::map<std::string, std::string> platform_data;
  };

  // Does not return before serve() has either taken the bus name or failed, so a hand-over started
  // afterwards cannot run ahead of the instance. Tests then check problem() to tell the two apart.
  explicit FakeInstance(const std::string& address) {
    m_thread = std::thread([this, address] { serve(address); });
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [&] { return m_ready; });
  }
  ~FakeInstance() {
    {
      std::lock_guard lock(m_mutex);
      m_stopping = true;
    }
    g_main_context_wakeup(m_context);
    m_thread.join();
  }

  // Read without the lock: the text is written once, before m_ready is set, and the constructor
  // has waited for that.
  const std::string& problem() const { return m_problem; }

  // Returns a copy, because the instance's thread may add further calls once the lock is released.
  std::vector<Call> calls() {
    std::lock_guard lock(m_mutex);
    return m_calls;
  }

  // Waits without a time limit, so use it only where that many calls are sure to arrive.
  void wait_for_calls(std::size_t count) {
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [&] { return m_calls.size() >= count; });
  }

 private:
  // GDBus checks incoming calls against this description. A call with an unknown method or other
  // argument types is answered with an error and does not reach called().
  static constexpr const char* kInterfaceXml = R"(<node>
  <interface name="org.freedesktop.Application">
    <method name="Activate"><arg type="a{sv}" direction="in"/></method>
    <method name="Open">
      <arg type="as" direction="in"/><arg type="a{sv}" direction="in"/>
    </method>
  </interface></node>)";

  void serve(const std::string& address) {
    GMainContext* context = g_main_context_new();
    // Has to come before the object is registered: GDBus delivers method calls to the context that
    // is the thread's default at registration. This is what makes called() run on this thread,
    // inside the loop below.
    g_main_context_push_thread_default(context);
    GError* error = nullptr;
    Owned<GDBusConnection> connection(g_dbus_connection_new_for_address_sync(
        address.c_str(),
        GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                             G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error));
    GDBusNodeInfo* node = nullptr;
    guint registration = 0;
    // Each step runs only if the one before it worked, so error holds the first failure when it is
    // published as m_problem.
    if (connection) {
      // A connection with this setting on ends the whole process when its bus goes away, and one
      // of the tests stops the bus on purpose.
      g_dbus_connection_set_exit_on_close(connection.get(), FALSE);
      node = g_dbus_node_info_new_for_xml(kInterfaceXml, &error);
      static const GDBusInterfaceVTable vtable = {.method_call = &FakeInstance::called};
      registration = g_dbus_connection_register_object(
          connection.get(), kAppPath, node->interfaces[0], &vtable, this, nullptr, &error);
    }
    // The name is requested only once the object is in place. In the opposite order, a call could
    // reach the name's owner while there was still nothing at kAppPath to answer it.
    if (registration != 0) {
      GVariant* owned = g_dbus_connection_call_sync(
          connection.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
          "RequestName", g_variant_new("(su)", kAppId, 4u), G_VARIANT_TYPE("(u)"),
          G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error);
      if (owned)
        g_variant_unref(owned);
    }
    {
      // The outcome is published in one step with m_ready, so the waiting constructor cannot see
      // the flag without the rest. This happens on failure too, or the constructor would wait
      // forever.
      std::lock_guard lock(m_mutex);
      m_problem = check(error);
      m_context = context;
      m_ready = true;
    }
    m_changed.notify_all();

    // Each pass checks the flag and then blocks until there is something to dispatch or the
    // context is woken. The lock is released before blocking, since called() takes the same mutex
    // during the iteration.
    for (;;) {
      {
        std::lock_guard lock(m_mutex);
        if (m_stopping)
          break;
      }
      g_main_context_iteration(context, TRUE);
    }
    // Open calls left unanswered get their reply now, because an invocation is released by
    // returning something for it. Open has no results, hence the null value.
    for (GDBusMethodInvocation* held : m_held)
      g_dbus_method_invocation_return_value(held, nullptr);
    if (registration != 0)
      g_dbus_connection_unregister_object(connection.get(), registration);
    // Sends out the replies just queued. A bus that was stopped has closed the connection, and
    // then there is nothing left to flush.
    if (connection && !g_dbus_connection_is_closed(connection.get()))
      g_dbus_connection_flush_sync(connection.get(), nullptr, nullptr);
    connection.reset();
    if (node)
      g_dbus_node_info_unref(node);
    // Runs whatever the unregistering and the closing connection have queued on this context,
    // without blocking, before the context itself is given up.
    while (g_main_context_iteration(context, FALSE)) {
    }
    g_main_context_pop_thread_default(context);
    g_main_context_unref(context);
  }

  // GDBus passes the instance back as the user data given at registration. This runs on the
  // instance's thread, which is why it may touch m_held without a lock but needs one for m_calls.
  static void called(GDBusConnection*, const char*, const char*, const char*, const char* method,
                     GVariant* parameters, GDBusMethodInvocation* invocation, gpointer self) {
    auto* instance = static_cast<FakeInstance*>(self);
    GDBusMessage* message = g_dbus_method_invocation_get_message(invocation);
    // The parameters always arrive as a tuple, so the recorded signature has outer parentheses:
    // "(a{sv})" for Activate and "(asa{sv})" for Open.
    Call call{.method = method,
              .signature = g_variant_get_type_string(parameters),
              .no_auto_start =
                  (g_dbus_message_get_flags(message) & G_DBUS_MESSAGE_FLAGS_NO_AUTO_START) != 0};
    const bool open = std::string_view(method) == "Open";
    if (open) {
      const char** uris = nullptr;
      // This format allocates only the array; the strings still belong to the parameters. They are
      // copied into the call, and then the array alone is freed.
      g_variant_get_child(parameters, 0, "^a&s", &uris);
      for (const char** uri = uris; uri && *uri; ++uri)
        call.uris.emplace_back(*uri);
      g_free(uris);
    }
    // Open has the URIs as its first argument and the platform data as its second, while Activate
    // has the platform data alone.
    GVariant* platform = g_variant_get_child_value(parameters, open ? 1 : 0);
    GVariantIter entries;
    g_variant_iter_init(&entries, platform);
    const char* key = nullptr;
    GVariant* value = nullptr;
    // The key is borrowed, but each value is a new reference that has to be released on every
    // round.
    while (g_variant_iter_next(&entries, "{&sv}", &key, &value)) {
      // A value that is not a string is recorded as its type, for instance "b" for a boolean, so
      // that it shows up as a mismatch in the test's comparison.
      call.platform_data[key] = g_variant_is_of_type(value, G_VARIANT_TYPE_STRING)
                                    ? g_variant_get_string(value, nullptr)
                                    : g_variant_get_type_string(value);
      g_variant_unref(value);
    }
    g_variant_unref(platform);

    const std::string first = call.uris.empty() ? "" : call.uris.front();
    {
      // The call is recorded before it is answered. A hand-over that has received its reply can
      // therefore count on calls() already containing it.
      std::lock_guard lock(instance->m_mutex);
      instance->m_calls.push_back(call);
    }
    instance->m_changed.notify_all();
    // The error's name and text come back to the caller, where a test expects both in the message.
    // A held call is kept until serve() ends, so its caller has to run out of time or lose the
    // bus.
    if (first.starts_with("refuse:"))
      g_dbus_method_invocation_return_dbus_error(invocation, "org.example.Zelto.Refused",
                                                 "not taking links now");
    else if (first.starts_with("hold:"))
      instance->m_held.push_back(invocation);
    else
      g_dbus_method_invocation_return_value(invocation, nullptr);
  }

  std::thread m_thread;
  // Guards m_calls and the two flags. m_problem and m_context are written once under it, before
  // m_ready becomes true.
  std::mutex m_mutex;
  std::condition_variable m_changed;
  bool m_ready = false;
  bool m_stopping = false;
  std::string m_problem;
  GMainContext* m_context = nullptr;
  std::vector<Call> m_calls;
  std::vector<GDBusMethodInvocation*> m_held;  // only touched on the instance's thread
};

class HandOverOnABus : public testing::Test {
 protected:
  // Stops a test before its body when the daemon did not start; with an empty address the results
  // would say nothing about the hand-over.
  void SetUp() override { ASSERT_FALSE(m_bus.address().empty()); }

  // The order of these members matters. The bus needs the folder for its socket and the variable
  // needs the bus's address; on the way out the environment is restored first, then the bus stops,
  // and the folder is removed last.
  TempFolder m_folder;
  PrivateBus m_bus{m_folder.path() / "bus"};
  // Where a launched process finds the bus. Set before any thread of the test reads it.
  ScopedVariable m_address{"DBUS_SESSION_BUS_ADDRESS", m_bus.address()};
  // Both tokens are unset so that those of the desktop session running the tests do not turn up in
  // the platform data.
  ScopedVariable m_activation{"XDG_ACTIVATION_TOKEN", std::nullopt};
  ScopedVariable m_startup{"DESKTOP_STARTUP_ID", std::nullopt};
};

TEST_F(HandOverOnABus, TheInstanceThatOwnsTheNameTakesActivateAndOpenWithThePlatformData) {
  FakeInstance instance(m_bus.address());
  ASSERT_EQ(instance.problem(), "");

  // With nothing to open the call is Activate; with arguments, as below, it is Open.
  auto activated = hand_over_to_running_instance(kAppId, {});
  ASSERT_TRUE(activated) << activated.error().message;
  EXPECT_EQ(*activated, HandOver::handed_over);

  setenv("XDG_ACTIVATION_TOKEN", "token-from-the-launcher", 1);
  setenv("DESKTOP_STARTUP_ID", "startup\xff", 1);  // not UTF-8: no token, but still a hand-over
  // A relative file name has to be resolved by the new launch, since the running instance may have
  // another working folder.
  const std::string cwd = std::filesystem::current_path().string();
  auto opened = hand_over_to_running_instance(
      kAppId, {"mailto:a@example.com?subject=%C3%A9", "MAILTO:b@example.com", "notes.txt"});
  ASSERT_TRUE(opened) << opened.error().message;
  EXPECT_EQ(*opened, HandOver::handed_over);

  // No waiting is needed: both hand-overs returned after their replies, and the instance records
  // before it replies.
  const auto calls = instance.calls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].method, "Activate");
  EXPECT_EQ(calls[0].signature, "(a{sv})");
  EXPECT_TRUE(calls[0].no_auto_start);
  EXPECT_EQ(calls[0].platform_data, (std::map<std::string, std::string>{}));
  EXPECT_EQ(calls[1].method, "Open");
  EXPECT_EQ(calls[1].signature, "(asa{sv})");
  EXPECT_TRUE(calls[1].no_auto_start);
  const std::vector<std::string> uris = {"mailto:a@example.com?subject=%C3%A9",
                                         "MAILTO:b@example.com", "file://" + cwd + "/notes.txt"};
  // The two mail links pass through untouched, including the capital letters of the second one's
  // scheme; only the plain file name is turned into a URI.
  EXPECT_EQ(calls[1].uris, uris);
  EXPECT_EQ(calls[1].platform_data,
            (std::map<std::string, std::string>{{"activation-token", "token-from-the-launcher"}}));
}

TEST_F(HandOverOnABus, NobodyOwningTheNameMeansThisLaunchIsTheFirst) {
  auto handed = hand_over_to_running_instance(kAppId, {"mailto:a@example.com"});
  ASSERT_TRUE(handed) << handed.error().message;
  // The bus was reached but the name has no owner. This is a success with its own result,
  // different from having no session bus at all.
  EXPECT_EQ(*handed, HandOver::no_running_instance);
}

TEST_F(HandOverOnABus, ARefusalIsReportedInTheInstancesWords) {
  FakeInstance instance(m_bus.address());
  ASSERT_EQ(instance.problem(), "");
  auto handed = hand_over_to_running_instance(kAppId, {"refuse:this"});
  ASSERT_FALSE(handed);
  EXPECT_EQ(handed.error().message,
            "the running instance did not take the launch: org.example.Zelto.Refused: not "
            "taking links now");
}

TEST_F(HandOverOnABus, AnInstanceThatNeverAnswersRunsOutTheTime) {
  FakeInstance instance(m_bus.address());
  ASSERT_EQ(instance.problem(), "");
  const auto start = std::chrono::steady_clock::now();
  auto handed = hand_over_to_running_instance(kAppId, {"hold:this"}, milliseconds(300));
  const auto took = std::chrono::steady_clock::now() - start;
  ASSERT_FALSE(handed);
  EXPECT_TRUE(handed.error().message.starts_with(
      "the running instance did not take the launch: org.freedesktop.DBus.Error.NoReply: "))
      << handed.error().message;
  // The lower bound shows that the given time was really waited out, the upper one that it ended
  // there. The gap up to 5000 ms leaves room for a slow machine.
  EXPECT_GE(took, milliseconds(300));
  EXPECT_LT(took, milliseconds(5000));
  EXPECT_EQ(instance.calls().size(), 1u) << "the call did reach the instance";
}

TEST_F(HandOverOnABus, ABusThatGoesAwayAfterLettingTheLaunchInIsAFailureNotANewFirstInstance) {
  FakeInstance instance(m_bus.address());
  ASSERT_EQ(instance.problem(), "");
  // The bus is stopped only after the instance has recorded the call. From then on the launch may
  // already have been acted on, so reporting that no instance is running could open the link
  // twice.
  std::thread stopper([&] {
    instance.wait_for_calls(1);
    m_bus.stop();
  });
  auto handed = hand_over_to_running_instance(kAppId, {"hold:this"});
  // Joined before the assertion, because a failing ASSERT returns from the test, and destroying a
  // thread that is still joinable ends the process.
  stopper.join();
  ASSERT_FALSE(handed);
  EXPECT_TRUE(handed.error().message.starts_with(
      "the running instance did not take the launch: org.freedesktop.DBus.Error."))
      << handed.error().message;
}

TEST_F(HandOverOnABus, TheFirstAddressThatConnectsIsUsed) {
  FakeInstance instance(m_bus.address());
  ASSERT_EQ(instance.problem(), "");
  // Replaces the fixture's value for this test only. Three entries that lead to no bus stand
  // before the real one, so giving up at any of them would make the test fail.
  ScopedVariable address("DBUS_SESSION_BUS_ADDRESS",
                         "unix:path=" + escaped_for_address(m_folder.path() / "nothing-here") +
                             ";autolaunch:;tcp:host=127.0.0.1,port=1;" + m_bus.address());
  auto handed = hand_over_to_running_instance(kAppId, {"mailto:x@example.com"});
  ASSERT_TRUE(handed) << handed.error().message;
  EXPECT_EQ(*handed, HandOver::handed_over);
  ASSERT_EQ(instance.calls().size(), 1u);
  EXPECT_EQ(instance.calls()[0].uris, std::vector<std::string>{"mailto:x@example.com"});
}

TEST(HandOver, WithoutTheVariableTheBusInTheRuntimeFolderIsUsed) {
  TempFolder folder;
  // The space, the comma and the percent sign all need escaping in an address, so the path cannot
  // simply be appended to "unix:path=".
  const auto runtime = folder.path() / "run time, 100%";
  std::filesystem::create_directory(runtime);
  PrivateBus bus(runtime / "bus");
  ASSERT_FALSE(bus.address().empty());
  FakeInstance instance(bus.address());
  ASSERT_EQ(instance.problem(), "");
  ScopedVariable address("DBUS_SESSION_BUS_ADDRESS", std::nullopt);
  ScopedVariable runtime_folder("XDG_RUNTIME_DIR", runtime.string());

  auto handed = hand_over_to_running_instance(kAppId, {"mailto:x@example.com"});
  ASSERT_TRUE(handed) << handed.error().message;
  EXPECT_EQ(*handed, HandOver::handed_over);
  EXPECT_EQ(instance.calls().size(), 1u);
}

// A socket that accepts one connection and then either closes it at once, or answers the first
// line it reads with `answer` and reads on until the client hangs up.
class PretendBus {
 public:
  // No answer closes the connection at once, an empty answer keeps it open in silence, and any
  // other text is sent once.
  PretendBus(const std::filesystem::path& path, std::optional<std::string> answer) {
    m_listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The copy stops one byte before the end of the zeroed array, so the path is still terminated
    // by a NUL.
    path.string().copy(address.sun_path, sizeof address.sun_path - 1);
    EXPECT_EQ(bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // Listening starts before the thread does and before the constructor returns, so a client can
    // connect even if accept has not been reached yet.
    EXPECT_EQ(listen(m_listener, 1), 0);
    m_thread = std::thread([this, answer = std::move(answer)] {
      const int client = accept(m_listener, nullptr, nullptr);
      if (client < 0)
        return;
      if (answer) {
        bool answered = false;
        std::string got;
        char chunk[4096];
        // Ends when the client hangs up or reading fails. The text is collected across reads
        // because the end of the line may arrive in a later chunk than its start.
        for (ssize_t n; (n = read(client, chunk, sizeof chunk)) > 0;) {
          got.append(chunk, static_cast<std::size_t>(n));
          if (answered || got.find("\r\n") == std::string::npos)
            continue;
          answered = true;
          if (!answer->empty()) {
            EXPECT_EQ(write(client, answer->data(), answer->size()),
                      static_cast<ssize_t>(answer->size()));
          }
        }
      }
      close(client);
    });
  }
  ~PretendBus() {
    // Wakes the thread if it is still waiting in accept, so that the join can finish. The
    // descriptor is closed only after that, when the thread no longer uses it.
    shutdown(m_listener, SHUT_RDWR);
    m_thread.join();
    close(m_listener);
  }

 private:
  int m_listener = -1;
  std::thread m_thread;
};

TEST(HandOver, WithoutABusToReachThisLaunchStartsAsTheFirstWithoutTheBus) {
  const struct {
    const char* what;
    std::optional<std::string> address;  // the socket's path for "@bus"
    std::optional<std::string> runtime_folder;
    // The outer level says whether there is a PretendBus at all, the inner one is its answer. So
    // std::nullopt starts none, while an empty std::optional<std::string> starts one that closes
    // at once.
    std::optional<std::optional<std::string>> pretend_answer;
  } cases[] = {
      {"no address, no runtime folder", std::nullopt, std::nullopt, std::nullopt},
      {"no address, no bus in the runtime folder", std::nullopt, "@", std::nullopt},
      {"an empty address", "", std::nullopt, std::nullopt},
      {"a socket in a folder that is gone", "unix:path=@/gone/bus", std::nullopt, std::nullopt},
      {"nothing on the port", "tcp:host=127.0.0.1,port=1", std::nullopt, std::nullopt},
      {"an address that does not parse", "unix:path", std::nullopt, std::nullopt},
      {"autolaunch after a socket that is gone", "unix:path=@/gone;autolaunch:", std::nullopt,
       std::nullopt},
      {"a socket that closes at once", "unix:path=@/bus", std::nullopt,
       std::optional<std::string>()},
      {"a socket that refuses the client", "unix:path=@/bus", std::nullopt,
       "REJECTED EXTERNAL\r\n"},
      {"a socket that never answers", "unix:path=@/bus", std::nullopt, ""},
  };
  for (const auto& c : cases) {
    TempFolder folder;
    // Puts the folder's path in place of each '@': with a folder /tmp/x, "unix:path=@/gone"
    // becomes "unix:path=/tmp/x/gone". The search restarts from the beginning each time, so the
    // folder's path must not contain an '@' itself.
    auto with_folder = [&](std::optional<std::string> text) {
      if (text) {
        for (std::size_t at = text->find('@'); at != std::string::npos; at = text->find('@'))
          text->replace(at, 1, folder.path().string());
      }
      return text;
    };
    // Declared after the folder, so its thread has finished before the folder with its socket is
    // removed.
    std::optional<PretendBus> pretend;
    if (c.pretend_answer)
      pretend.emplace(folder.path() / "bus", *c.pretend_answer);
    ScopedVariable address("DBUS_SESSION_BUS_ADDRESS", with_folder(c.address));
    ScopedVariable runtime_folder("XDG_RUNTIME_DIR", with_folder(c.runtime_folder));

    const auto start = std::chrono::steady_clock::now();
    auto handed =
        hand_over_to_running_instance(kAppId, {"mailto:x@example.com"}, milliseconds(300));
    const auto took = std::chrono::steady_clock::now() - start;
    ASSERT_TRUE(handed) << c.what << ": " << handed.error().message;
    // None of these may be an error, or a machine without a session bus could not start the
    // program. A bus lost after it let the launch in is treated differently and does fail.
    EXPECT_EQ(*handed, HandOver::no_session_bus) << c.what;
    EXPECT_LT(took, milliseconds(5000)) << c.what;
  }
}

TEST(HandOver, AnAddressOfAutolaunchAloneIsLeftToTheToolkit) {
  for (const char* address : {"autolaunch:", "autolaunch:scope=*user;;autolaunch:"}) {
    ScopedVariable variable("DBUS_SESSION_BUS_ADDRESS", address);
    auto handed = hand_over_to_running_instance(kAppId, {"mailto:x@example.com"});
    ASSERT_TRUE(handed) << address << ": " << handed.error().message;
    // Unlike the cases without a bus, the result here is no_running_instance. The second address
    // checks that an empty entry between two autolaunch entries changes nothing.
    EXPECT_EQ(*handed, HandOver::no_running_instance) << address;
  }
}

TEST(SessionBus, AutolaunchEntriesAreLeftOut) {
  const struct {
    const char* address;
    const char* kept;
  } cases[] = {
      {"unix:path=/run/user/1000/bus", "unix:path=/run/user/1000/bus"},
      {"autolaunch:", ""},
      {"autolaunch:scope=*user;unix:path=/a,guid=0f", "unix:path=/a,guid=0f"},
      {"tcp:host=h,port=1;autolaunch:;unix:abstract=b", "tcp:host=h,port=1;unix:abstract=b"},
      {";;unix:path=/a;", "unix:path=/a"},
      {"unix:path=/autolaunch:", "unix:path=/autolaunch:"},
      {"", ""},
  };
  // Entries are separated by semicolons, and empty ones are dropped too, so ";;unix:path=/a;"
  // leaves "unix:path=/a". Only the start of an entry decides: a socket path that contains
  // "autolaunch:" is kept.
  for (const auto& c : cases)
    EXPECT_EQ(without_autolaunch(c.address), c.kept) << c.address;
}

TEST(ApplicationCall, WhatLibdbusWouldAbortOnIsRefusedInstead) {
  // ":1.5" is a valid bus name, but turning it into an object path would give "/:1/5", and a colon
  // is not allowed there.
  const struct {
    const char* what;
    ApplicationCall call;
  } cases[] = {
      {"an id that is no bus name", {.application_id = "not a name"}},
      {"a unique name, whose object path is no path", {.application_id = ":1.5"}},
      {"a URI that is not UTF-8", {.application_id = kAppId, .uris = {"mailto:caf\xe9"}}},
      {"a URI with a NUL", {.application_id = kAppId, .uris = {std::string("a\0b", 3)}}},
      {"platform data that is not UTF-8",
       {.application_id = kAppId, .platform_data = {{"activation-token", "\xff"}}}},
  };
  // No bus listens at this address, so every refusal has to come about without one, and with a
  // text that can be shown.
  for (const auto& c : cases) {
    const CallOutcome outcome =
        call_application("unix:path=/nonexistent/bus", c.call, milliseconds(300));
    EXPECT_EQ(outcome.status, CallOutcome::Status::failed) << c.what;
    EXPECT_FALSE(outcome.message.empty()) << c.what;
  }
}

}  // namespace
}  // namespace zelto::launch
