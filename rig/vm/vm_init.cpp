// The test VM's first process. Loads the modules listed in /vm/modules (a
// file and its parameters a line), mounts the host's root (9p, read-only)
// with the shared folders over it and the kernel's file systems inside it,
// changes root into it, runs the command of /vm/command (the working
// folder, then one argument per line) with the variables of
// /vm/environment besides its own, says how it ended on the console and
// powers off. A program may ask it for a marker for the bench's instruction
// counter (see Mark).
#include <fcntl.h>
#include <signal.h>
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
constexpr char kShareList[] = "/vm/shares";
constexpr char kEnvironmentFile[] = "/vm/environment";
constexpr char kRoot[] = "/vm/root";
constexpr char kUhidNode[] = "/dev/uhid";
// Large messages and the page cache make reading programs and Wine's files
// over 9p fast; nothing changes the shared files while the VM runs.
constexpr char k9pOptions[] = "trans=virtio,version=9p2000.L,msize=512000,cache=loose";

// Lines of the console that the runner reads start with this.
void Say(const std::string& text) {
  const std::string line = "portpoll-vm: " + text + "\n";
  if (write(STDOUT_FILENO, line.data(), line.size()) < 0) return;
}

std::string Failure(const std::string& what) { return what + ": " + std::strerror(errno); }

bool Mount(const char* source, const std::string& target, const char* type, unsigned long flags = 0,
           const char* options = nullptr) {
  mkdir(target.c_str(), 0755);
  if (mount(source, target.c_str(), type, flags, options) == 0) return true;
  Say(Failure("mount " + std::string(type) + " on " + target));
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

// A line of the module list: the file, then its parameters.
bool LoadModule(const std::string& line) {
  const std::size_t space = line.find(' ');
  const std::string path = line.substr(0, space);
  const std::string parameters = space == std::string::npos ? "" : line.substr(space + 1);
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    Say(Failure("open " + path));
    return false;
  }
  const long loaded = syscall(SYS_finit_module, fd, parameters.c_str(), 0);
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

// A 9p share, once its virtio device has been probed.
bool Mount9p(const std::string& tag, const std::string& target, unsigned long flags) {
  for (int i = 0; i < 200; ++i) {
    if (mount(tag.c_str(), target.c_str(), "9p", flags, k9pOptions) == 0) return true;
    if (errno != ENOENT) break;
    usleep(10000);
  }
  Say(Failure("mount 9p " + tag + " on " + target));
  return false;
}

// A share's mount point, which a file system mounted over the root may lack.
void MakeFolders(const std::string& path) {
  for (std::size_t slash = path.find('/', 1); slash != std::string::npos;
       slash = path.find('/', slash + 1)) {
    mkdir(path.substr(0, slash).c_str(), 0755);
  }
  mkdir(path.c_str(), 0755);
}

// /tmp writable over the host's own, so that a checkout there stays in view.
bool MountWritableTmp() {
  const std::string layer = "/vm/tmp-layer";
  if (!Mount("tmpfs", layer, "tmpfs", 0, "mode=0755")) return false;
  mkdir((layer + "/upper").c_str(), 01777);
  chmod((layer + "/upper").c_str(), 01777);
  mkdir((layer + "/work").c_str(), 0700);
  const std::string layers = "lowerdir=" + std::string(kRoot) + "/tmp,upperdir=" + layer +
                             "/upper,workdir=" + layer + "/work";
  return Mount("overlay", std::string(kRoot) + "/tmp", "overlay", 0, layers.c_str());
}

// The host's root, the kernel's file systems inside it, and the shares over
// both, so that no later mount hides a share.
bool MountRoot() {
  if (!Mount9p("root", kRoot, MS_RDONLY)) return false;
  const std::string root = kRoot;
  const bool mounted = Mount("proc", root + "/proc", "proc") &&
                       Mount("sysfs", root + "/sys", "sysfs") &&
                       Mount("configfs", root + "/sys/kernel/config", "configfs") &&
                       Mount("devtmpfs", root + "/dev", "devtmpfs") &&
                       Mount("devpts", root + "/dev/pts", "devpts") &&
                       Mount("tmpfs", root + "/dev/shm", "tmpfs", 0, "mode=1777") &&
                       MountWritableTmp() && Mount("tmpfs", root + "/run", "tmpfs", 0, "mode=0755");
  if (!mounted) return false;
  const std::vector<std::string> shares = Lines(kShareList);
  for (std::size_t i = 0; i < shares.size(); ++i) {
    MakeFolders(root + shares[i]);
    if (!Mount9p("share" + std::to_string(i), root + shares[i], 0)) return false;
  }
  return true;
}

// The bench's counting mode runs qemu with a plugin that notes the guest's
// instruction counts at each marker instruction (bench/qemu). A program asks
// for one with SIGUSR1 and gets SIGUSR1 back once it has been executed, so
// that everything it does in between is counted between two markers.
void Mark(int, siginfo_t* asker, void*) {
  asm volatile("nopl 0x504d4b01(%%rax)" ::: "memory");
  kill(asker->si_pid, SIGUSR1);
}

void AnswerMarkers() {
  struct sigaction action {};
  action.sa_sigaction = Mark;
  action.sa_flags = SA_SIGINFO | SA_RESTART;
  sigemptyset(&action.sa_mask);
  sigaction(SIGUSR1, &action, nullptr);
}

std::vector<char*> Pointers(const std::vector<std::string>& words) {
  std::vector<char*> pointers;
  pointers.reserve(words.size() + 1);
  for (const std::string& word : words) pointers.push_back(const_cast<char*>(word.c_str()));
  pointers.push_back(nullptr);
  return pointers;
}

// The exit code of the command, or 128 and the signal that ended it.
int Run(const std::vector<std::string>& command, const std::vector<std::string>& variables) {
  std::vector<char*> argv = Pointers(command);
  std::vector<std::string> environment = {"PATH=/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin",
                                          "LANG=C.UTF-8", "HOME=/tmp"};
  environment.insert(environment.end(), variables.begin(), variables.end());
  std::vector<char*> envp = Pointers(environment);
  const pid_t child = fork();
  if (child == 0) {
    execve(argv[0], argv.data(), envp.data());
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
  mkdir("/dev", 0755);
  if (!Mount("devtmpfs", "/dev", "devtmpfs")) return 125;
  UseConsole();
  for (const std::string& module : Lines(kModuleList)) {
    if (!LoadModule(module)) return 125;
  }
  const std::vector<std::string> command = Lines(kCommandFile);
  // Read before the root changes.
  const std::vector<std::string> variables = Lines(kEnvironmentFile);
  if (command.size() < 2) {
    Say(std::string("nothing to run in ") + kCommandFile);
    return 125;
  }
  if (!MountRoot()) return 125;
  if (chroot(kRoot) != 0 || chdir(command[0].c_str()) != 0) {
    Say(Failure("chroot into " + command[0]));
    return 125;
  }
  if (!WaitForNode(kUhidNode)) return 125;
  AnswerMarkers();
  return Run({command.begin() + 1, command.end()}, variables);
}

}  // namespace

int main() {
  const int code = Start();
  Say("guest exit " + std::to_string(code));
  sync();
  reboot(RB_POWER_OFF);
  return 0;
}
