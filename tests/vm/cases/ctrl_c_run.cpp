// The Windows run under the Ctrl-C launcher, and the thread that presses
// Ctrl-C once the case says so.
#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>

#include "child.h"
#include "expected_bytes.h"
#include "guest_case.h"
#include "wait_until.h"

namespace vmcases {
namespace {

// Three Wine programs start before the first poll (the launcher, its
// console host, the program): 15 to 31 s with two boots side by side on an
// idle machine. Uninterrupted, the run polls about 25 s more, then ends.
constexpr std::chrono::seconds kLauncherRunLimit{120};

}  // namespace

void Session::ExpectCtrlC(const std::vector<std::string>& arguments,
                          const std::function<bool()>& ready, const std::string& awaited,
                          long lines, const std::vector<std::string>& wholeRun) {
  if (!ready_) return;
  const std::string locale = "ja_JP.UTF-8";
  // In the session's own layer, so that no other case's trigger is there.
  const std::string trigger = wine_->Prefix() + "/press-ctrl-c";
  std::vector<std::string> command{target_.wine, target_.ctrlCLauncher, "Z:" + trigger,
                                   target_.program};
  command.insert(command.end(), arguments.begin(), arguments.end());
  rig::process::ChildOptions options;
  options.environment = wine_->Environment(locale);
  options.limit = kLauncherRunLimit;
  std::atomic<bool> ended{false};
  bool pressed = false;
  // Past the run's limit the run is killed, so the wait ends with it.
  std::thread presser([&ready, &trigger, &ended, &pressed] {
    bool seen = false;
    const auto readyOrEnded = [&ready, &ended, &seen] { return (seen = ready()) || ended.load(); };
    pressed =
        rig::process::WaitUntil(readyOrEnded, kLauncherRunLimit, std::chrono::milliseconds(10)) &&
        seen;
    if (pressed) std::ofstream(trigger).put('\n');
  });
  const rig::process::ChildResult result = rig::process::RunChild(command, options);
  ended.store(true);
  presser.join();
  const std::string whole = Expected(target_, wholeRun, locale);
  long written = 0;
  for (const char c : result.out) written += c == '\n';
  const bool part = result.out.size() < whole.size() &&
                    whole.compare(0, result.out.size(), result.out) == 0 && !result.out.empty() &&
                    result.out.back() == '\n' && written >= lines;
  std::string call = target_.Name() + " with Ctrl-C:";
  for (const std::string& argument : arguments) call += " " + argument;
  outcome_.Expect(pressed, call + ": the run ended before " + awaited + "; Ctrl-C never pressed");
  outcome_.Expect(part && result.exitCode == 0 && result.err == "exit code 0xc000013a\r\n",
                  call + ": expected whole lines of the run, then the exit code of a Ctrl-C; got " +
                      result.Describe());
}

}  // namespace vmcases
