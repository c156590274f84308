// A drawing helper that answers badly on purpose, for drawing_test.cpp and
// the toolkit's tests. FAKE_DRAW_ANSWER says how:
//   cut-short           a 2x2 picture's head and half its pixels, then exits
//   wrong-size          a 3x2 picture when 2x2 was asked for
//   huge-reason         a refusal claiming a gigabyte of reason
//   transparent-opaque  an opaque 2x2 picture of transparent pixels
//   silent              never answers
//   clean               a 2x2 black picture when it started clean (standard
//                       input, output and error its only files, no signal
//                       blocked or ignored), else a refusal saying why
//   relay               notes its start in $FAKE_DRAW_LOG, then becomes the
//                       real helper, $FAKE_DRAW_REAL, with the same arguments

#include <array>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include "readers/byte_order.h"

namespace {

void send(const std::vector<std::uint32_t>& words) {
  std::vector<std::uint8_t> bytes(words.size() * 4);
  for (std::size_t i = 0; i < words.size(); ++i) le::put32(bytes.data() + i * 4, words[i]);
  if (write(STDOUT_FILENO, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) std::exit(1);
}

// Why the process did not start clean; empty when it did.
std::string unclean() {
  DIR* folder = opendir("/proc/self/fd");
  if (folder == nullptr) return "no /proc/self/fd";
  std::string found;
  while (const dirent* entry = readdir(folder)) {
    const std::string name = entry->d_name;
    if (name != "." && name != ".." && name != "0" && name != "1" && name != "2" && std::stoi(name) != dirfd(folder))
      found = "file " + name + " open";
  }
  closedir(folder);
  sigset_t blocked;
  sigprocmask(SIG_BLOCK, nullptr, &blocked);
  for (const int signal : {SIGXCPU, SIGPIPE, SIGTERM}) {
    struct sigaction action {};
    sigaction(signal, nullptr, &action);
    if (sigismember(&blocked, signal) == 1 || action.sa_handler == SIG_IGN) found = "signal " + std::to_string(signal);
  }
  return found;
}

}  // namespace

int main(int, char** argv) {
  const char* chosen = std::getenv("FAKE_DRAW_ANSWER");
  const std::string answer = chosen != nullptr ? chosen : "";
  if (answer == "relay") {
    std::ofstream(std::getenv("FAKE_DRAW_LOG"), std::ios::app) << getpid() << "\n";
    execv(std::getenv("FAKE_DRAW_REAL"), argv);
    return 127;
  }
  // The request's head, so that the program has started sending.
  std::array<std::uint8_t, 12> head{};
  if (read(STDIN_FILENO, head.data(), head.size()) <= 0) return 1;
  if (answer == "silent") {
    for (;;) pause();
  }
  if (answer == "cut-short") send({2, 2, 0, 0xFF000000u, 0xFF000000u});
  else if (answer == "wrong-size") send({3, 2, 0, 0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u});
  else if (answer == "huge-reason") send({0, 1u << 30, 0});
  else if (answer == "transparent-opaque") send({2, 2, 0, 0, 0, 0, 0});
  else if (answer == "clean" && unclean().empty()) send({2, 2, 0, 0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u});
  else if (answer == "clean") {
    const std::string reason = unclean();
    send({0, static_cast<std::uint32_t>(reason.size()), 0});
    if (write(STDOUT_FILENO, reason.data(), reason.size()) != static_cast<ssize_t>(reason.size())) return 1;
  }
  else return 2;
  return 0;
}
