#include "target.h"

#include <iconv.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "child.h"
#include "guest_case.h"
#include "wait_until.h"

namespace vmcases {
namespace {

std::string ToCodePage932(const std::string& utf8) {
  const iconv_t convert = iconv_open("CP932", "UTF-8");
  if (convert == reinterpret_cast<iconv_t>(-1)) return "(no conversion to CP932)";
  std::string in = utf8;
  std::string out(in.size() * 2 + 4, '\0');
  char* from = in.data();
  char* to = out.data();
  std::size_t fromLeft = in.size();
  std::size_t toLeft = out.size();
  const bool done = iconv(convert, &from, &fromLeft, &to, &toLeft) != static_cast<std::size_t>(-1);
  iconv_close(convert);
  if (!done) return "(" + utf8 + " has no CP932 form)";
  out.resize(out.size() - toLeft);
  return out;
}

std::string WithCrLf(const std::string& text) {
  std::string out;
  for (const char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// Three Wine programs start before the first poll (the launcher, its
// console host, the program): 15 to 31 s with two boots side by side on an
// idle machine. Uninterrupted, the run polls about 25 s more, then ends.
constexpr std::chrono::seconds kLauncherRunLimit{120};
// cmd and the program are two Wine programs to start; under load one run
// of a batch file took more than 30 s.
constexpr std::chrono::seconds kBatchRunLimit{120};

}  // namespace

std::string Target::Name() const {
  return Windows() ? program + " under " + wine : program;
}

rig::process::ChildOptions InLocale(const std::string& locale) {
  rig::process::ChildOptions options;
  options.environment = {"LANG=" + locale};
  return options;
}

std::string Expected(const Target& target, const std::vector<std::string>& texts,
                     const std::string& locale) {
  std::string bytes;
  for (const std::string& text : texts) {
    if (!target.Windows()) {
      bytes += text;
    } else if (locale.rfind("ja_JP", 0) == 0) {
      bytes += WithCrLf(ToCodePage932(text));
    } else {
      std::size_t end = 0;
      while (end < text.size() && static_cast<unsigned char>(text[end]) < 0x80) ++end;
      bytes += WithCrLf(text.substr(0, end));
    }
  }
  return bytes;
}

Session::Session(const Target& target, const Units& units, Outcome& outcome)
    : target_(target), outcome_(outcome) {
  if (!target_.Windows()) {
    ready_ = true;
    return;
  }
  wine_ = std::make_unique<rig::wine::WineSession>(target_.prefix, target_.wine);
  ready_ = wine_->Error().empty();
  outcome_.Expect(ready_, wine_->Error());
  if (!ready_) return;
  // The session's first input report takes 0.4 s or more through Wine on
  // the emulated CPU, the ones after it about 10 ms: an answer to a poll
  // command sent here counts against no exchange's one-second limit.
  rig::process::ChildOptions options;
  options.environment = wine_->Environment("C.UTF-8");
  const rig::process::ChildResult warmUp = rig::process::RunChild({target_.wine, target_.hidWarmUp}, options);
  ready_ = warmUp.exitCode == 0;
  outcome_.Expect(ready_, "Wine's HID path not warmed up: " + warmUp.Describe());
  for (const auto& unit : units) unit->ResetCounts();
}

Session::~Session() {
  if (!wine_) return;
  const std::string error = wine_->End();
  outcome_.Expect(error.empty(), error);
}

rig::process::ChildResult Session::Run(const std::vector<std::string>& arguments,
                              const std::string& locale,
                              const std::function<void(pid_t)>& meanwhile) const {
  std::vector<std::string> command;
  rig::process::ChildOptions options = InLocale(locale);
  options.meanwhile = meanwhile;
  if (target_.Windows()) {
    command = {target_.wine, target_.program};
    options.environment = wine_->Environment(locale);
  } else {
    command = {target_.program};
  }
  command.insert(command.end(), arguments.begin(), arguments.end());
  return rig::process::RunChild(command, options);
}

rig::process::ChildResult Session::RunBatch(const std::string& script, const std::string& locale,
                                   std::string& folder) {
  folder = wine_->Prefix() + "/batch-" + std::to_string(++batches_);
  std::string windowsFolder = "Z:" + folder;
  std::replace(windowsFolder.begin(), windowsFolder.end(), '/', '\\');
  std::error_code error;
  if (!std::filesystem::create_directory(folder, error) ||
      !std::filesystem::copy_file(target_.program, folder + "/portpoll.exe", error)) {
    rig::process::ChildResult none;
    none.command = "cmd";
    none.note = "not started: " + folder + ": " + error.message();
    return none;
  }
  // cmd runs a batch file in its own folder only when told to go there.
  // Not through a second batch file that calls it: after a call, Wine's cmd
  // has the code 1 where the called file ended with exit /b 2.
  std::ofstream(folder + "/example.cmd", std::ios::binary)
      << "@cd /d " << windowsFolder << "\r\n" << WithCrLf(script);
  rig::process::ChildOptions options;
  options.environment = wine_->Environment(locale);
  options.limit = kBatchRunLimit;
  return rig::process::RunChild({target_.wine, "cmd.exe", "/c", windowsFolder + "\\example.cmd"}, options);
}

void Session::ExpectRun(const std::vector<std::string>& arguments,
                        const std::vector<std::string>& texts, int exitCode,
                        const std::string& locale,
                        const std::function<void(pid_t)>& meanwhile) {
  if (!ready_) return;
  const rig::process::ChildResult result = Run(arguments, locale, meanwhile);
  const std::string out = Expected(target_, texts, locale);
  std::string call = target_.Name();
  for (const std::string& argument : arguments) call += " " + argument;
  outcome_.Expect(result.out == out && result.exitCode == exitCode && result.err.empty(),
                  call + " under " + locale + ": expected exit " + std::to_string(exitCode) +
                      ", output:\n" + out + "got " + result.Describe());
}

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
    pressed = rig::process::WaitUntil(readyOrEnded, kLauncherRunLimit, std::chrono::milliseconds(10)) && seen;
    if (pressed) std::ofstream(trigger).put('\n');
  });
  const rig::process::ChildResult result = rig::process::RunChild(command, options);
  ended.store(true);
  presser.join();
  const std::string whole = Expected(target_, wholeRun, locale);
  long written = 0;
  for (const char c : result.out) written += c == '\n';
  const bool part = result.out.size() < whole.size() && whole.compare(0, result.out.size(), result.out) == 0 &&
                    !result.out.empty() && result.out.back() == '\n' && written >= lines;
  std::string call = target_.Name() + " with Ctrl-C:";
  for (const std::string& argument : arguments) call += " " + argument;
  outcome_.Expect(pressed, call + ": the run ended before " + awaited + "; Ctrl-C never pressed");
  outcome_.Expect(part && result.exitCode == 0 && result.err == "exit code 0xc000013a\r\n",
                  call + ": expected whole lines of the run, then the exit code of a Ctrl-C; got " +
                      result.Describe());
}

}  // namespace vmcases
