#include "target.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "child.h"
#include "expected_bytes.h"
#include "guest_case.h"

namespace vmcases {
namespace {

// cmd and the program are two Wine programs to start; under load one run
// of a batch file took more than 30 s.
constexpr std::chrono::seconds kBatchRunLimit{120};

std::string BatchFolder(const std::string& prefix, int batch) {
  return prefix + "/batch-" + std::to_string(batch);
}

std::string FileBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

// A batch folder with a copy of the program, byte for byte; what went
// wrong, or nothing.
std::string MakeBatchFolder(const std::string& folder, const std::string& program) {
  const std::string copy = folder + "/portpoll.exe";
  std::error_code error;
  if (!std::filesystem::create_directory(folder, error) ||
      !std::filesystem::copy_file(program, copy, error)) {
    return folder + ": " + error.message();
  }
  const std::string bytes = FileBytes(copy);
  const std::string whole = FileBytes(program);
  if (bytes != whole) {
    return copy + " is not a whole copy of " + program + ": " + std::to_string(bytes.size()) +
           " bytes of " + std::to_string(whole.size());
  }
  return "";
}

}  // namespace

std::string Target::Name() const { return Windows() ? program + " under " + wine : program; }

rig::process::ChildOptions InLocale(const std::string& locale) {
  rig::process::ChildOptions options;
  options.environment = {"LANG=" + locale};
  return options;
}

Session::Session(const Target& target, const Units& units, Outcome& outcome, int batches)
    : target_(target), outcome_(outcome), batches_(batches) {
  if (!target_.Windows()) {
    ready_ = true;
    return;
  }
  // Made before any Wine process starts, and checked byte for byte: in one
  // run of many, cmd could not run (9009) a copy made while Wine ran, for a
  // reason not found.
  const auto makeFolders = [this](const std::string& prefix) {
    std::string error;
    for (int batch = 1; batch <= batches_ && error.empty(); ++batch)
      error = MakeBatchFolder(BatchFolder(prefix, batch), target_.program);
    return error;
  };
  wine_ = std::make_unique<rig::wine::WineSession>(target_.prefix, target_.wine, makeFolders);
  ready_ = wine_->Error().empty();
  outcome_.Expect(ready_, wine_->Error());
  if (!ready_) return;
  // The session's first input report takes 0.4 s or more through Wine on
  // the emulated CPU, the ones after it about 10 ms: an answer to a poll
  // command sent here counts against no exchange's one-second limit.
  rig::process::ChildOptions options;
  options.environment = wine_->Environment("C.UTF-8");
  const rig::process::ChildResult warmUp =
      rig::process::RunChild({target_.wine, target_.hidWarmUp}, options);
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
  if (batchesRun_ == batches_) {
    rig::process::ChildResult none;
    none.command = "cmd";
    none.note = "not started: the session made " + std::to_string(batches_) + " batch folders";
    return none;
  }
  folder = BatchFolder(wine_->Prefix(), ++batchesRun_);
  std::string windowsFolder = "Z:" + folder;
  std::replace(windowsFolder.begin(), windowsFolder.end(), '/', '\\');
  // cmd runs a batch file in its own folder only when told to go there.
  // Not through a second batch file that calls it: after a call, Wine's cmd
  // has the code 1 where the called file ended with exit /b 2.
  std::ofstream(folder + "/example.cmd", std::ios::binary) << "@cd /d " << windowsFolder << "\r\n"
                                                           << WithCrLf(script);
  rig::process::ChildOptions options;
  options.environment = wine_->Environment(locale);
  options.limit = kBatchRunLimit;
  return rig::process::RunChild({target_.wine, "cmd.exe", "/c", windowsFolder + "\\example.cmd"},
                                options);
}

void Session::ExpectRun(const std::vector<std::string>& arguments,
                        const std::vector<std::string>& texts, int exitCode,
                        const std::string& locale, const std::function<void(pid_t)>& meanwhile) {
  if (!ready_) return;
  const rig::process::ChildResult result = Run(arguments, locale, meanwhile);
  const std::string out = Expected(target_, texts, locale);
  std::string call = target_.Name();
  for (const std::string& argument : arguments) call += " " + argument;
  outcome_.Expect(result.out == out && result.exitCode == exitCode && result.err.empty(),
                  call + " under " + locale + ": expected exit " + std::to_string(exitCode) +
                      ", output:\n" + out + "got " + result.Describe());
}

}  // namespace vmcases
