// A drawing helper that answers badly on purpose, for drawing_test.cpp and
// the toolkit's tests. FAKE_DRAW_ANSWER says how:
//   cut-short           a 2x2 picture's head and half its pixels, then exits
//   wrong-size          a 3x2 picture when 2x2 was asked for
//   huge-reason         a refusal claiming a gigabyte of reason
//   transparent-opaque  an opaque 2x2 picture of transparent pixels
//   silent              never answers
//   relay               notes its start in $FAKE_DRAW_LOG, then becomes the
//                       real helper, $FAKE_DRAW_REAL, with the same arguments

#include <array>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "readers/byte_order.h"

namespace {

void send(const std::vector<std::uint32_t>& words) {
  std::vector<std::uint8_t> bytes(words.size() * 4);
  for (std::size_t i = 0; i < words.size(); ++i) le::put32(bytes.data() + i * 4, words[i]);
  if (write(STDOUT_FILENO, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) std::exit(1);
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
  else return 2;
  return 0;
}
