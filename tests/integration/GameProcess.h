#pragma once
// Runs the game binary as its own process, as a player's shell would, and collects what it
// printed and how it ended.
#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace rk::test {

struct RunResult {
  int status = -1;     ///< the exit status, or -1 when the run did not exit by itself
  std::string output;  ///< what came through the pipe (see the redirections of the command)
};

/// Starts a shell command (the game binary is at RAMKART_BINARY_DIR/ramkart) whose standard
/// output comes back through the pipe.
inline FILE* StartCommand(const std::string& command) { return ::popen(command.c_str(), "r"); }

/// Starts the game binary with the given arguments; `errors` says where standard error goes.
inline FILE* StartGame(const std::string& args, const char* errors) {
  return StartCommand(std::string(RAMKART_BINARY_DIR) + "/ramkart " + args + " " + errors);
}

/// What a started run printed, and its exit status once it has ended.
inline RunResult Finish(FILE* pipe) {
  RunResult r;
  if (!pipe) return r;
  char buf[4096];
  while (std::fgets(buf, sizeof buf, pipe)) r.output += buf;
  const int raw = ::pclose(pipe);
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return r;
}

}  // namespace rk::test
