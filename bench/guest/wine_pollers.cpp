/*
 * Gives, for each Windows build named in the options, closures that put its Wine loader before the
 * program's arguments. The first build found starts the session, and later ones share it and its
 * environment.
 */
#include "wine_pollers.h"

#include <tuple>

std::vector<Poller> WinePollers(const Options& o, std::unique_ptr<rig::wine::WineSession>& session,
                                std::string& error) {
  std::vector<Poller> pollers;
  for (const auto& [arch, exe, hidapi, loader] :
       {std::tuple{"x64", o.exeX64, o.hidapiX64, o.wineX64},
        std::tuple{"x86", o.exeX86, o.hidapiX86, o.wineX86}}) {
    // Without a prefix or any build no session starts, and error stays as the caller passed it.
    if (exe.empty() || o.prefix.empty()) continue;
    if (!session) {
      session = std::make_unique<rig::wine::WineSession>(o.prefix, loader);
      error = session->Error();
      if (!error.empty()) return {};
    }
    // The closures keep this reference, so the caller's session must outlive the pollers.
    const rig::wine::WineSession& wine = *session;
    // The loader is copied into the closure, since the tuple it is bound to is gone once the loop
    // ends.
    const auto underWine = [&wine, loader = loader](std::vector<std::string> arguments) {
      arguments.insert(arguments.begin(), loader);
      return Command(arguments, wine.Environment("C.UTF-8"));
    };
    pollers.push_back({std::string("portpoll.exe-") + arch,
                       [underWine, exe = exe](long n) {
                         return underWine({exe, "/c" + std::to_string(n)});
                       },
                       true});
    // Its lines into a pipe too, once: the Windows runtime buffers a pipe
    // in blocks, where /dev/null, a character device, may be written per line.
    if (std::string(arch) == "x64") {
      pollers.push_back({"portpoll.exe-x64>pipe",
                         [underWine, exe = exe](long n) {
                           return IntoPipe(underWine({exe, "/c" + std::to_string(n)}));
                         },
                         true});
    }
    if (hidapi.empty()) continue;
    // Its reads bounded by a second, as portpoll.exe's are.
    pollers.push_back({std::string("hidapi.exe-") + arch,
                       [underWine, hidapi = hidapi](long n) {
                         // "first" lets the poller look the unit up by its vendor, as it gets no
                         // device path here.
                         return underWine({hidapi, "first", std::to_string(n), "timeout"});
                       },
                       true});
  }
  return pollers;
}
