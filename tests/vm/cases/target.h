// The program under test: the Linux portpoll, run as it is, or a Windows
// portpoll.exe, run by Wine. A session holds what one case's runs share;
// under Wine that is a fresh prefix and a wineserver that has seen the
// case's units, which must all be plugged before it starts.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "child.h"
#include "emulated_unit.h"
#include "wine_session.h"

namespace vmcases {

struct Target {
  std::string program;  // portpoll or portpoll.exe
  // Wine only: the loader for the executable's architecture, and the prefix
  // made on the host, which each session overlays with a fresh tmpfs layer.
  std::string wine;
  std::string prefix;
  // Windows only: runs the program and presses Ctrl-C on its console.
  std::string ctrlCLauncher;
  // Windows only: sends a session's first input report through Wine.
  std::string hidWarmUp;

  bool Windows() const { return !wine.empty(); }
  std::string Name() const;
};

using Units = std::vector<std::unique_ptr<rig::emulator::EmulatedUnit>>;

class Outcome;

class Session {
 public:
  // Starts Wine for a Windows target; notes why when it cannot. There the
  // first of the units, all plugged, answers one poll command before the
  // runs (its first exchange, which a case's fault must spare), and then
  // every unit's counts start again. Before Wine starts, the session makes
  // the folders of the batch files it will run (RunBatch).
  Session(const Target& target, const Units& units, Outcome& outcome, int batches = 0);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  bool Ready() const { return ready_; }

  // Runs the program and notes a difference from the texts (UTF-8, each with
  // its line break), as the program writes them in that locale, the exit
  // code, or a word on its error stream. meanwhile, if given, runs once the
  // program has started, with the ID of its process (under Wine, the
  // Windows process itself).
  void ExpectRun(const std::vector<std::string>& arguments, const std::vector<std::string>& texts,
                 int exitCode, const std::string& locale = "ja_JP.UTF-8",
                 const std::function<void(pid_t)>& meanwhile = {});

  // Windows only: runs the program under the Ctrl-C launcher, which presses
  // Ctrl-C once ready() holds, and notes a difference from an interrupted
  // run: a part of the whole run's texts that ends with a whole line and
  // has at least that many lines, the exit code of a Ctrl-C, and nothing on
  // the error stream. ready() is asked until it holds or the run ends, with
  // no clock of its own: how long Wine takes to start is bounded by the
  // run's limit alone. A run that ends first fails the case, naming what
  // it never saw.
  void ExpectCtrlC(const std::vector<std::string>& arguments, const std::function<bool()>& ready,
                   const std::string& awaited, long lines,
                   const std::vector<std::string>& wholeRun);

  // Windows only: runs a batch file (LF line ends, written with CRLF) in
  // Wine's cmd, in the next of the session's batch folders, which it names,
  // with portpoll.exe beside it; there the batch file may write its files.
  rig::process::ChildResult RunBatch(const std::string& script, const std::string& locale,
                                     std::string& folder);

 private:
  rig::process::ChildResult Run(const std::vector<std::string>& arguments,
                                const std::string& locale,
                                const std::function<void(pid_t)>& meanwhile) const;

  const Target& target_;
  Outcome& outcome_;
  std::unique_ptr<rig::wine::WineSession> wine_;  // Windows only
  bool ready_ = false;
  int batches_ = 0;  // made before Wine started
  int batchesRun_ = 0;
};

// A run of a Linux program in this locale, under the rig's limit for a child.
rig::process::ChildOptions InLocale(const std::string& locale);

}  // namespace vmcases
