// Tests of the drawing helper as the program sees it (readers/drawing.h):
// each kind of answer, good or bad, from the real quorvel-draw under tight
// limits or from fake_draw, is drawn or refused with no process left behind;
// the program never forks; one start draws every size of a picture.

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "reader_test_support.h"
#include "readers/drawing.h"

namespace {

std::atomic<int> forks{0};

}  // namespace

// Every fork() of this test program, the readers' included, is counted.
extern "C" pid_t fork() {
  ++forks;
  static const auto realFork = reinterpret_cast<pid_t (*)()>(dlsym(RTLD_NEXT, "fork"));
  return realFork();
}

namespace {

using namespace reader_tests;
using namespace std::chrono_literals;

Bytes text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Sets the limits and the fake answer for one test and puts them back.
class DrawingHelper : public testing::Test {
 protected:
  void TearDown() override {
    readers::setDrawingLimits({});
    unsetenv("QUORVEL_DRAW");
    unsetenv("FAKE_DRAW_ANSWER");
  }

  static void useFake(const char* answer) {
    setenv("QUORVEL_DRAW", FAKE_DRAW, 1);
    setenv("FAKE_DRAW_ANSWER", answer, 1);
  }

  // No child of this process is left, running or a zombie.
  static void expectNoChildLeft() {
    errno = 0;
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD) << "a helper was left behind";
  }
};

TEST_F(DrawingHelper, EveryAnswerIsDrawnOrRefusedWithNoProcessLeft) {
  const Bytes halves = loadFixture("svg/halves-20x10.svg");
  const Bytes endless = text(
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"100\"><filter id=\"f\"><feTurbulence "
      "baseFrequency=\"0.01\" numOctaves=\"100000000\"/></filter><rect width=\"100\" height=\"100\" "
      "filter=\"url(#f)\"/></svg>");
  const readers::DrawingLimits tight{.processorSeconds = 1, .memoryBytes = 8 << 20, .wallClock = 600ms};
  struct Case {
    const char* name;
    const char* fake;  // nullptr: the real helper
    readers::DrawingLimits limits;
    const Bytes& document;
    int side;  // drawn at side x side
    const char* refusal;  // nullptr: drawn
  };
  const Case cases[] = {
      {"good", nullptr, {}, halves, 2, nullptr},
      {"started clean", "clean", tight, halves, 2, nullptr},
      {"over the memory cap", nullptr, {.memoryBytes = 16 << 20}, halves, 4000, "out of memory"},
      {"over the processor cap", nullptr, {.processorSeconds = 1, .wallClock = 60s}, endless, 100,
       "more than 1 s of processor time"},
      {"silent", "silent", tight, halves, 2, "still drawing after 600 ms"},
      {"cut short", "cut-short", tight, halves, 2, "answer cut short"},
      {"drawn at another size", "wrong-size", tight, halves, 2, "broken answer from the drawing helper: drawn at"},
      {"a gigabyte of reason", "huge-reason", tight, halves, 2, "broken answer from the drawing helper: a refusal"},
      {"opaque but transparent", "transparent-opaque", tight, halves, 2,
       "broken answer from the drawing helper: transparent pixels"},
      {"no helper", "", tight, halves, 2, "no drawing helper at /nonexistent"},
  };
  // What the helper must not inherit: a file open without close-on-exec,
  // and signals blocked or ignored by the thread that starts it.
  const int inherited = open("/dev/null", O_RDONLY);
  ASSERT_GE(inherited, 0);
  sigset_t blocked;
  sigemptyset(&blocked);
  sigaddset(&blocked, SIGXCPU);
  sigaddset(&blocked, SIGTERM);
  sigset_t before;
  pthread_sigmask(SIG_BLOCK, &blocked, &before);
  const auto ignoredPipe = signal(SIGPIPE, SIG_IGN);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    readers::setDrawingLimits(c.limits);
    if (c.fake != nullptr) useFake(c.fake);
    if (c.fake != nullptr && *c.fake == '\0') setenv("QUORVEL_DRAW", "/nonexistent/quorvel-draw", 1);
    const auto started = std::chrono::steady_clock::now();
    const readers::Decoded drawn = readers::renderSvg(readers::ByteView(c.document), c.side, c.side);
    const auto took = std::chrono::steady_clock::now() - started;
    if (c.refusal == nullptr) {
      ASSERT_TRUE(drawn) << drawn.reason();
      EXPECT_EQ(drawn->width, c.side);
    } else {
      ASSERT_FALSE(drawn);
      EXPECT_EQ(drawn.reason().rfind(c.refusal, 0), 0u) << drawn.reason();
    }
    // The wall clock holds whatever the helper does (a loaded machine gets
    // two seconds of grace).
    EXPECT_LT(took, c.limits.wallClock + 2s);
    expectNoChildLeft();
    TearDown();
  }
  signal(SIGPIPE, ignoredPipe);
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  close(inherited);
}

TEST_F(DrawingHelper, OneStartDrawsEverySizeAndTheProgramNeverForks) {
  const auto log = std::filesystem::path(testing::TempDir()) / "drawing-helper-starts";
  std::filesystem::remove(log);
  setenv("FAKE_DRAW_REAL", readers::drawingHelperPath().c_str(), 1);
  setenv("FAKE_DRAW_LOG", log.c_str(), 1);
  useFake("relay");
  forks = 0;

  const Bytes halves = loadFixture("svg/halves-20x10.svg");
  const readers::RenderSize sizes[] = {{16, 16}, {24, 24}, {32, 32}, {48, 48}, {256, 128}};
  const auto drawn = readers::renderSvgSizes(readers::ByteView(halves), sizes);
  ASSERT_TRUE(drawn) << drawn.reason();
  ASSERT_EQ(drawn->size(), std::size(sizes));
  for (std::size_t i = 0; i < std::size(sizes); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ((*drawn)[i].width, sizes[i].width);
    EXPECT_EQ((*drawn)[i].height, sizes[i].height);
    EXPECT_EQ((*drawn)[i].pixel(0, 0), rgb(255, 0, 0));
    EXPECT_EQ((*drawn)[i].pixel(sizes[i].width - 1, 0), rgb(0, 0, 255));
  }
  // The other ways in: a picture at its own size, an HEIF file.
  EXPECT_TRUE(readers::readPicture(readers::ByteView(halves)));
  EXPECT_TRUE(readers::readHeif(readers::ByteView(loadFixture("heif/h16.heic"))));

  std::ifstream starts(log);
  int started = 0;
  for (std::string line; std::getline(starts, line);) ++started;
  EXPECT_EQ(started, 3) << "one helper start per picture, each one exec'd";
  EXPECT_EQ(forks, 0);
  expectNoChildLeft();
  unsetenv("FAKE_DRAW_REAL");
  unsetenv("FAKE_DRAW_LOG");
}

}  // namespace
