/*
 * Runs a PulseAudio daemon as a child process inside a temporary directory and steers it over its
 * socket. `start` forks the daemon, polls the socket until it accepts a connection, then loads the
 * null sink through the same `loadModule` that callers use. Each module request opens its own
 * short libpulse connection, so no connection state is shared between calls. The object owns both
 * the process and the directory, and `pid_` is positive only while there is a child left to stop
 * and reap.
 */
#include "platform/audio/virtual_sound_server.h"

#include <fcntl.h>
#include <pulse/pulseaudio.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string_view>
#include <thread>
#include <vector>

namespace zorb::audio {
namespace {

constexpr const char* kDomain = "audio.soundServer";

Error serverError(std::string message) { return Error(kDomain, std::move(message)); }

bool onPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  if (path == nullptr) return false;
  std::string all = path;
  std::size_t from = 0;
  // With "/bin:/usr/bin" (13 characters) `to` is 4, then 13, and `from` becomes 14, which ends the
  // loop. The `<=` lets an empty last entry be tried too; an empty entry means the current
  // directory.
  while (from <= all.size()) {
    const std::size_t to = std::min(all.find(':', from), all.size());
    const std::filesystem::path candidate = std::filesystem::path(all.substr(from, to - from)) / program;
    if (access(candidate.c_str(), X_OK) == 0) return true;
    from = to + 1;
  }
  return false;
}

bool answers(const std::filesystem::path& socketPath) {
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The structure starts zeroed and the last byte is never written, so the path stays terminated.
  std::strncpy(address.sun_path, socketPath.c_str(), sizeof(address.sun_path) - 1);
  const bool connected = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  close(fd);
  return connected;
}

// One request on a short-lived connection of its own, driven by a plain
// libpulse main loop on the calling thread.
class Control {
 public:
  explicit Control(const std::string& address) {
    loop_ = pa_mainloop_new();
    context_ = pa_context_new(pa_mainloop_get_api(loop_), "zorb-sound-server-control");
    if (pa_context_connect(context_, address.c_str(), PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) return;
    // The wait also ends on a failed or terminated context, hence the second look at the state to
    // tell success from those.
    ready_ = iterateUntil([&] {
      const pa_context_state_t state = pa_context_get_state(context_);
      return state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state);
    }) && pa_context_get_state(context_) == PA_CONTEXT_READY;
  }
  // The context works through the loop's API, so the loop is freed last.
  ~Control() {
    pa_context_disconnect(context_);
    pa_context_unref(context_);
    pa_mainloop_free(loop_);
  }
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  pa_context* context() const { return context_; }
  bool ready() const { return ready_; }
  std::string lastError() const { return pa_strerror(pa_context_errno(context_)); }

  bool finish(pa_operation* operation) {
    if (operation == nullptr) return false;
    // A cancelled operation also stops running, so true does not mean the request succeeded;
    // callers check what their callback stored as well.
    const bool done = iterateUntil([&] { return pa_operation_get_state(operation) != PA_OPERATION_RUNNING; });
    pa_operation_unref(operation);
    return done;
  }

 private:
  bool iterateUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      if (pa_mainloop_iterate(loop_, 1, nullptr) < 0) return false;
    }
    return true;
  }

  pa_mainloop* loop_ = nullptr;
  pa_context* context_ = nullptr;
  bool ready_ = false;
};

}  // namespace

bool VirtualSoundServer::isInstalled() { return onPath("pulseaudio"); }

Result<std::unique_ptr<VirtualSoundServer>> VirtualSoundServer::start() {
  if (!isInstalled()) return serverError("pulseaudio is not installed (the pulseaudio package)");
  // mkdtemp replaces the six X's in place, so the directory's name is read from this string
  // afterwards.
  std::string pattern = (std::filesystem::temp_directory_path() / "zorb-pulse-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) return serverError(std::string("mkdtemp: ") + std::strerror(errno));
  const std::filesystem::path directory = pattern;
  // Everything the server keeps (its runtime files, its state, its cookie)
  // stays in the directory; it reads no configuration (-n). The arguments
  // and the environment are made before the fork: the child only execs.
  const std::string socketArgument = "module-native-protocol-unix auth-anonymous=1 socket=" + (directory / "native").string();
  std::vector<std::string> arguments = {"pulseaudio",        "-n", "--daemonize=no", "--exit-idle-time=-1",
                                        "--use-pid-file=no", "--disable-shm=yes", "--log-target=stderr",
                                        "-L",                socketArgument};
  std::vector<std::string> environment;
  const std::vector<std::string> own = {"HOME", "XDG_RUNTIME_DIR", "XDG_CONFIG_HOME", "PULSE_RUNTIME_PATH", "PULSE_STATE_PATH"};
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string_view line = *entry;
    const std::string_view name = line.substr(0, line.find('='));
    // Inherited values of the replaced names are left out, since a lookup could find the old entry
    // before the new one. Without the session bus address the server is not pointed at the
    // desktop's bus.
    if (name == "DBUS_SESSION_BUS_ADDRESS" || std::find(own.begin(), own.end(), name) != own.end()) continue;
    environment.emplace_back(line);
  }
  for (const auto& name : own) environment.push_back(name + "=" + directory.string());
  // These pointers refer into the strings above, which must stay unchanged until the exec; both
  // arrays end in a null pointer.
  std::vector<char*> argv, envp;
  for (auto& a : arguments) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (auto& e : environment) envp.push_back(e.data());
  envp.push_back(nullptr);
  const std::string log = (directory / "server.log").string();
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid < 0) return serverError(std::string("fork: ") + std::strerror(errno));
  if (pid == 0) {
    // The server goes when the thread that started it goes.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    // A parent that died before the prctl call would send no signal; a changed parent id reveals
    // that case.
    if (getppid() != parent) _exit(1);
    const int logFd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const int devNull = open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (devNull >= 0) dup2(devNull, STDIN_FILENO);
    if (logFd >= 0) {
      // The duplicates lack the close-on-exec flag, so they survive the exec while the original
      // descriptors close.
      dup2(logFd, STDOUT_FILENO);
      dup2(logFd, STDERR_FILENO);
    }
    execvpe("pulseaudio", argv.data(), envp.data());
    // Reached only when the exec failed. `_exit` skips the exit handlers and buffers copied from
    // the parent, which sees the child end in its polling loop.
    _exit(127);
  }
  // Takes ownership before anything else can fail, so each return below stops the child and
  // removes the directory.
  std::unique_ptr<VirtualSoundServer> server(new VirtualSoundServer(pid, directory));
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!answers(directory / "native")) {
    if (waitpid(pid, nullptr, WNOHANG) == pid) {
      // waitpid has just reaped the child and its id may be reused, so the destructor must not
      // signal it.
      server->pid_ = 0;
      return serverError("pulseaudio ended before its socket answered");
    }
    if (std::chrono::steady_clock::now() > deadline) return serverError("pulseaudio did not answer in ten seconds");
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  auto sink = server->loadModule("module-null-sink", std::string("sink_name=") + kSink + " rate=44100 channels=2");
  if (!sink) return sink.error();
  server->sinkModule_ = *sink;
  return server;
}

VirtualSoundServer::~VirtualSoundServer() {
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    // Waits for the server to end before its directory is deleted under it.
    waitpid(pid_, nullptr, 0);
  }
  std::error_code ignored;
  // The error code overload reports failure without throwing from the destructor.
  std::filesystem::remove_all(directory_, ignored);
}

void VirtualSoundServer::kill() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
  // Makes a second call and the destructor skip the process; the directory stays until
  // destruction.
  pid_ = 0;
}

Result<std::uint32_t> VirtualSoundServer::loadModule(const std::string& name, const std::string& arguments) {
  Control control(address());
  if (!control.ready()) return serverError("the sound server is not reachable: " + control.lastError());
  // Stays invalid unless the callback stores a real index, so a refused load and an unanswered one
  // both end in the error below. The callback writes through a pointer to this local while
  // `finish` runs the loop.
  std::uint32_t index = PA_INVALID_INDEX;
  pa_operation* operation = pa_context_load_module(
      control.context(), name.c_str(), arguments.c_str(),
      [](pa_context*, std::uint32_t loaded, void* userdata) { *static_cast<std::uint32_t*>(userdata) = loaded; }, &index);
  if (!control.finish(operation) || index == PA_INVALID_INDEX) {
    return serverError("the sound server did not load " + name + ": " + control.lastError());
  }
  return index;
}

Result<void> VirtualSoundServer::unloadModule(std::uint32_t index) {
  Control control(address());
  if (!control.ready()) return serverError("the sound server is not reachable: " + control.lastError());
  // Starts false, so a request that never completes is reported like a refused one.
  bool unloaded = false;
  pa_operation* operation = pa_context_unload_module(
      control.context(), index, [](pa_context*, int success, void* userdata) { *static_cast<bool*>(userdata) = success != 0; },
      &unloaded);
  if (!control.finish(operation) || !unloaded) return serverError("the sound server did not unload module " + std::to_string(index));
  return {};
}

}  // namespace zorb::audio
