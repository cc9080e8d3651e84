/*
 * Runs a program whose standard output has no reader and collects its standard error through a
 * second pipe. The errors are read to their end before the child is reaped, so a full pipe cannot
 * block it.
 */
#include "support/closed_pipe_run.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

namespace orvex::test {

ClosedPipeRun RunWithOutputToAClosedPipe(const std::filesystem::path& dir, const std::vector<std::string>& argv) {
  ClosedPipeRun run;
  int out[2], err[2];
  if (pipe(out) != 0) return run;
  if (pipe(err) != 0) {
    close(out[0]);
    close(out[1]);
    return run;
  }
  // Closed before the fork, so neither process holds a read end.
  close(out[0]);
  pid_t child = fork();
  if (child == 0) {
    if (chdir(dir.c_str()) != 0) _exit(127);
    int in = open("/dev/null", O_RDONLY);
    dup2(in, 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    close(err[0]);
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  close(out[1]);
  // While the parent kept this end open, the read loop would never reach end of file.
  close(err[1]);
  char buffer[512];
  for (ssize_t n; (n = read(err[0], buffer, sizeof buffer)) > 0;) run.err.append(buffer, static_cast<std::size_t>(n));
  close(err[0]);
  int raw = 0;
  if (child > 0 && waitpid(child, &raw, 0) == child)
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : WIFSIGNALED(raw) ? 128 + WTERMSIG(raw) : -1;
  return run;
}

}  // namespace orvex::test
