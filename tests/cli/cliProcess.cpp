// SPDX-License-Identifier: GPL-3.0-or-later
#include "cliProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace kvt::test {

namespace {

// Launches the command-line program in a forked child and returns its exit code with everything it
// wrote to standard output and error. The child redirects its streams, changes folder and applies
// the limits before execve, while the parent drains both pipes and only then reaps it. A
// descriptor of -1 means closed, which is what ends the drain loop.
void closeFd(int& aFd) {
  if (aFd >= 0) ::close(aFd);
  aFd = -1;
}

}  // namespace

TCliRun runCliProcess(const TCliLaunch& aLaunch) {
  // Everything the child needs is prepared before fork: it only calls async-signal-safe
  // functions afterwards.
  std::vector<std::string> argStrings;
  argStrings.push_back(KVT_CLI_BINARY);
  argStrings.insert(argStrings.end(), aLaunch.args.begin(), aLaunch.args.end());
  std::vector<char*> argv;
  // These pointers refer into argStrings, so it must not grow or change from here until execve.
  for (auto& a : argStrings) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> envStrings;
  for (const auto& [key, value] : aLaunch.env) envStrings.push_back(key + "=" + value);
  std::vector<char*> envp;
  for (auto& e : envStrings) envp.push_back(e.data());
  envp.push_back(nullptr);
  const std::string dir = aLaunch.workDir.string();

  int outPipe[2];
  int errPipe[2];
  // O_CLOEXEC closes the original pipe ends at execve; the dup2 copies on 1 and 2 don't inherit
  // the flag and stay open.
  if (::pipe2(outPipe, O_CLOEXEC) != 0 || ::pipe2(errPipe, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe failed");
  }
  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    ::dup2(outPipe[1], STDOUT_FILENO);
    ::dup2(errPipe[1], STDERR_FILENO);
    const int devNull = ::open("/dev/null", O_RDONLY);
    if (devNull >= 0) ::dup2(devNull, STDIN_FILENO);
    if (::chdir(dir.c_str()) != 0) ::_exit(126);
    // An ignored signal stays ignored across execve, so this setting reaches the program.
    if (aLaunch.fileSizeLimit) {
      ::signal(SIGXFSZ, SIG_IGN);
      struct rlimit limit {};
      limit.rlim_cur = static_cast<rlim_t>(*aLaunch.fileSizeLimit);
      limit.rlim_max = static_cast<rlim_t>(*aLaunch.fileSizeLimit);
      ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    if (aLaunch.addressSpaceLimit) {
      struct rlimit limit {};
      limit.rlim_cur = static_cast<rlim_t>(*aLaunch.addressSpaceLimit);
      limit.rlim_max = static_cast<rlim_t>(*aLaunch.addressSpaceLimit);
      ::setrlimit(RLIMIT_AS, &limit);
    }
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  ::close(outPipe[1]);
  ::close(errPipe[1]);

  TCliRun run;
  int fds[2] = {outPipe[0], errPipe[0]};
  std::string* sinks[2] = {&run.out, &run.err};
  bool signalled = false;
  // Both pipes are read together, since a child blocked on a full one would never finish the
  // other.
  while (fds[0] >= 0 || fds[1] >= 0) {
    pollfd polls[2];
    // poll skips a negative descriptor and sets its revents to 0.
    for (int i = 0; i < 2; ++i) polls[i] = {fds[i], POLLIN, 0};
    if (::poll(polls, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < 2; ++i) {
      if (fds[i] < 0 || polls[i].revents == 0) continue;
      char buffer[4096];
      const ssize_t n = ::read(fds[i], buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<size_t>(n));
        // Searches all output so far, so a line split over two reads still counts.
        if (i == 0 && !signalled && aLaunch.signalAfterFirstLine &&
            run.out.find('\n') != std::string::npos) {
          ::kill(pid, *aLaunch.signalAfterFirstLine);
          signalled = true;
        }
      } else if (n == 0 || errno != EINTR) {
        closeFd(fds[i]);
      }
    }
  }
  closeFd(fds[0]);
  closeFd(fds[1]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // 126 can mean that chdir failed, 127 that execve did; death by a signal gives -1.
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

}  // namespace kvt::test
