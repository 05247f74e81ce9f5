// The test VM's first process. Mounts the kernel's file systems, loads the
// modules listed in /vm/modules, runs the command of /vm/command (one
// argument per line), says how it ended on the console and powers off.
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/reboot.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr char kModuleList[] = "/vm/modules";
constexpr char kCommandFile[] = "/vm/command";
constexpr char kUhidNode[] = "/dev/uhid";

// Lines of the console that the runner reads start with this.
void Say(const std::string& text) {
  const std::string line = "portpoll-vm: " + text + "\n";
  if (write(STDOUT_FILENO, line.data(), line.size()) < 0) return;
}

std::string Failure(const std::string& what) { return what + ": " + std::strerror(errno); }

bool Mount(const char* type, const char* target) {
  mkdir(target, 0755);
  if (mount(type, target, type, 0, nullptr) == 0 || errno == EBUSY) return true;
  Say(Failure(std::string("mount ") + type));
  return false;
}

// The kernel's console, opened on /dev once devtmpfs is there.
void UseConsole() {
  const int console = open("/dev/console", O_RDWR);
  if (console < 0) return;
  for (int fd = 0; fd <= 2; ++fd) dup2(console, fd);
  if (console > 2) close(console);
}

std::vector<std::string> Lines(const char* file) {
  std::vector<std::string> lines;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

bool LoadModule(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    Say(Failure("open " + path));
    return false;
  }
  const long loaded = syscall(SYS_finit_module, fd, "", 0);
  const int error = errno;
  close(fd);
  errno = error;
  if (loaded == 0 || errno == EEXIST) return true;
  Say(Failure("load " + path));
  return false;
}

bool WaitForNode(const char* path) {
  for (int i = 0; i < 500; ++i) {
    if (access(path, F_OK) == 0) return true;
    usleep(10000);
  }
  Say(std::string("no ") + path);
  return false;
}

// The exit code of the command, or 128 and the signal that ended it.
int Run(const std::vector<std::string>& command) {
  std::vector<char*> argv;
  for (const std::string& argument : command) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    char path[] = "PATH=/bin";
    char lang[] = "LANG=C.UTF-8";
    char home[] = "HOME=/";
    char* environment[] = {path, lang, home, nullptr};
    execve(argv[0], argv.data(), environment);
    Say(Failure("exec " + command[0]));
    _exit(127);
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return 126;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

int Start() {
  if (!Mount("devtmpfs", "/dev")) return 125;
  UseConsole();
  if (!Mount("proc", "/proc") || !Mount("sysfs", "/sys")) return 125;
  mkdir("/tmp", 01777);
  for (const std::string& module : Lines(kModuleList)) {
    if (!LoadModule(module)) return 125;
  }
  if (!WaitForNode(kUhidNode)) return 125;
  const std::vector<std::string> command = Lines(kCommandFile);
  if (command.empty()) {
    Say(std::string("nothing to run in ") + kCommandFile);
    return 125;
  }
  return Run(command);
}

}  // namespace

int main() {
  const int code = Start();
  Say("guest exit " + std::to_string(code));
  sync();
  reboot(RB_POWER_OFF);
  return 0;
}
