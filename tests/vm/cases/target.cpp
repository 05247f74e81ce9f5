#include "target.h"

#include <iconv.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>

#include "guest_case.h"
#include "hid_nodes.h"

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

}  // namespace

std::string Target::Name() const {
  return Windows() ? program + " under " + wine : program;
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
  wine_ = std::make_unique<vmwine::WineSession>(target_.prefix, target_.wine);
  ready_ = wine_->Error().empty();
  outcome_.Expect(ready_, wine_->Error());
  if (!ready_) return;
  // The session's first input report takes 0.4 s or more through Wine on
  // the emulated CPU, the ones after it about 10 ms: an answer to a poll
  // command sent here counts against no exchange's one-second limit.
  RunOptions options;
  options.environment = wine_->Environment("C.UTF-8");
  const RunResult warmUp = RunProgram({target_.wine, target_.hidWarmUp}, options);
  ready_ = warmUp.exitCode == 0;
  outcome_.Expect(ready_, "Wine's HID path not warmed up: " + target_.hidWarmUp + " " +
                              Describe(warmUp));
  for (const auto& unit : units) unit->ResetCounts();
}

Session::~Session() {
  if (!wine_) return;
  const std::string error = wine_->End();
  outcome_.Expect(error.empty(), error);
}

RunResult Session::Run(const std::vector<std::string>& arguments, const std::string& locale,
                       const std::function<void(pid_t)>& meanwhile) const {
  std::vector<std::string> command;
  RunOptions options;
  options.meanwhile = meanwhile;
  if (target_.Windows()) {
    command = {target_.wine, target_.program};
    options.environment = wine_->Environment(locale);
  } else {
    command = {target_.program};
    options.environment = {"LANG=" + locale};
  }
  command.insert(command.end(), arguments.begin(), arguments.end());
  return RunProgram(command, options);
}

void Session::ExpectRun(const std::vector<std::string>& arguments,
                        const std::vector<std::string>& texts, int exitCode,
                        const std::string& locale,
                        const std::function<void(pid_t)>& meanwhile) {
  if (!ready_) return;
  const RunResult result = Run(arguments, locale, meanwhile);
  const std::string out = Expected(target_, texts, locale);
  std::string call = target_.Name();
  for (const std::string& argument : arguments) call += " " + argument;
  outcome_.Expect(result.out == out && result.exitCode == exitCode && result.err.empty(),
                  call + " under " + locale + ": expected exit " + std::to_string(exitCode) +
                      ", output:\n" + out + "got " + Describe(result));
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
  RunOptions options;
  options.environment = wine_->Environment(locale);
  options.limit = kLauncherRunLimit;
  std::atomic<bool> ended{false};
  bool pressed = false;
  // Past the run's limit the run is killed, so the wait ends with it.
  std::thread presser([&ready, &trigger, &ended, &pressed] {
    const auto readyOrEnded = [&ready, &ended] {
      return ready() ? "ready" : ended.load() ? "ended" : "";
    };
    pressed = vmunit::WaitFor(readyOrEnded, kLauncherRunLimit) == "ready";
    if (pressed) std::ofstream(trigger).put('\n');
  });
  const RunResult result = RunProgram(command, options);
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
                      Describe(result));
}

}  // namespace vmcases
