/*
 * Starts a program with posix_spawn and blocks until it ends, turning each outcome into a Result.
 * The path is checked first, then the argument array and the stream redirections are built, since
 * the spawn call needs both. A failure at any step returns at once with a message naming the
 * program.
 */
#include "shell/system_command.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

extern char** environ;

namespace zelto::shell {
namespace {

// The file actions of one spawn, released however the call ends.
class SpawnActions {
 public:
  SpawnActions() { m_ok = posix_spawn_file_actions_init(&m_actions) == 0; }
  ~SpawnActions() {
    if (m_ok)
      posix_spawn_file_actions_destroy(&m_actions);
  }
  // A copy would destroy the same file actions a second time.
  SpawnActions(const SpawnActions&) = delete;
  SpawnActions& operator=(const SpawnActions&) = delete;

  // Standard input, output and error all read and write /dev/null: the command is not the
  // application's to talk to, and what it prints does not belong on the application's output.
  bool detach_standard_streams() {
    if (!m_ok)
      return false;
    // The order matters: error is duplicated from output, so output must already point at
    // /dev/null.
    return posix_spawn_file_actions_addopen(&m_actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0) ==
               0 &&
           posix_spawn_file_actions_addopen(&m_actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0) ==
               0 &&
           posix_spawn_file_actions_adddup2(&m_actions, STDOUT_FILENO, STDERR_FILENO) == 0;
  }

  const posix_spawn_file_actions_t* get() const { return &m_actions; }

 private:
  posix_spawn_file_actions_t m_actions{};
  bool m_ok = false;
};

}  // namespace

Result<> run_command(const std::filesystem::path& program,
                     const std::vector<std::string>& arguments) {
  const std::string name = program.string();
  if (!program.is_absolute())
    return fail("not an absolute path: " + name);

  std::vector<char*> argv;
  // Two extra slots hold the program name and the closing null: three arguments need five.
  argv.reserve(arguments.size() + 2);
  // The array only borrows its strings, so `name` and `arguments` must outlive the spawn call.
  argv.push_back(const_cast<char*>(name.c_str()));
  for (const std::string& argument : arguments)
    argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  SpawnActions actions;
  if (!actions.detach_standard_streams())
    return fail("cannot prepare the standard streams of " + name);

  pid_t child = 0;
  // posix_spawn returns its error number directly, so errno is not consulted here.
  if (const int error =
          posix_spawn(&child, name.c_str(), actions.get(), nullptr, argv.data(), environ);
      error != 0) {
    return fail("cannot start " + name + ": " + std::strerror(error));
  }

  int status = 0;
  // A signal handler can interrupt the wait while the child still runs; EINTR therefore waits
  // again.
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR)
      return fail("cannot wait for " + name + ": " + std::strerror(errno));
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
    return {};
  if (WIFSIGNALED(status))
    return fail(name + " ended by signal " + std::to_string(WTERMSIG(status)));
  // Without WUNTRACED, waitpid reports only ended children, so what remains here is a normal exit
  // with a nonzero status.
  return fail(name + " exited with status " + std::to_string(WEXITSTATUS(status)));
}

}  // namespace zelto::shell
