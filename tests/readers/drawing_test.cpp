// Tests of the drawing helper as the program sees it (readers/drawing.h):
// each kind of answer, good or bad, from the real quorvel-draw under tight
// limits or from fake_draw, is drawn or refused with no process left behind;
// the program never forks; one start draws every size of a picture, and a
// session's one helper serves all its requests, each within its own limits.

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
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

// Turbulence of a few octaves: its processor time grows with the pixels
// drawn, milliseconds at a few pixels, seconds at millions.
const Bytes turbulence = text(
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"100\"><filter id=\"f\"><feTurbulence "
    "baseFrequency=\"0.01\" numOctaves=\"8\"/></filter><rect width=\"100\" height=\"100\" "
    "filter=\"url(#f)\"/></svg>");

// Processor seconds of the children this process has reaped.
double reapedChildrenSeconds() {
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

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

  // From here on every start of the real helper is noted; startsNoted()
  // counts them.
  void noteStarts() {
    std::filesystem::remove(startLog_);
    setenv("FAKE_DRAW_REAL", readers::drawingHelperPath().c_str(), 1);
    setenv("FAKE_DRAW_LOG", startLog_.c_str(), 1);
    useFake("relay");
  }
  int startsNoted() const {
    std::ifstream starts(startLog_);
    int started = 0;
    for (std::string line; std::getline(starts, line);) ++started;
    return started;
  }

 private:
  const std::filesystem::path startLog_ = std::filesystem::path(testing::TempDir()) / "drawing-helper-starts";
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
  noteStarts();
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

  EXPECT_EQ(startsNoted(), 3) << "one helper start per picture, each one exec'd";
  EXPECT_EQ(forks, 0);
  expectNoChildLeft();
  unsetenv("FAKE_DRAW_REAL");
  unsetenv("FAKE_DRAW_LOG");
}

TEST_F(DrawingHelper, ASessionKeepsOneHelperUntilARequestFailsOrTheSessionEnds) {
  readers::setDrawingLimits({.wallClock = 1500ms});
  noteStarts();
  const auto oneHelperRuns = [] {
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), 0) << "no helper kept between requests";
  };
  {
    readers::DrawingSession session;
    const readers::ByteView document(turbulence);
    ASSERT_TRUE(session.readSvg(document, 84));
    oneHelperRuns();
    const readers::RenderSize icon[] = {{16, 16}, {32, 32}, {48, 48}};
    ASSERT_TRUE(session.renderSvgSizes(document, icon));
    EXPECT_EQ(startsNoted(), 1) << "the decode and the icon drawn by one helper";

    // Seconds of turbulence: the request's helper is killed at its deadline.
    const readers::RenderSize huge[] = {{4000, 4000}};
    const auto overrun = session.renderSvgSizes(document, huge);
    ASSERT_FALSE(overrun);
    EXPECT_EQ(overrun.reason(), "still drawing after 1500 ms");
    expectNoChildLeft();
    // The next request starts a new helper, kept in turn.
    ASSERT_TRUE(session.renderSvgSizes(document, icon));
    EXPECT_EQ(startsNoted(), 2);
    oneHelperRuns();
  }
  expectNoChildLeft();
}

TEST_F(DrawingHelper, EachRequestHasTheWholeProcessorBudget) {
  // How long the turbulence takes here, from one drawing of a known size.
  readers::setDrawingLimits({.processorSeconds = 10, .wallClock = 120s});
  constexpr int probeSide = 600;
  const double before = reapedChildrenSeconds();
  ASSERT_TRUE(readers::renderSvg(readers::ByteView(turbulence), probeSide, probeSide));
  const double secondsPerPixel = (reapedChildrenSeconds() - before) / (probeSide * probeSide);
  ASSERT_GT(secondsPerPixel, 0.0) << "no processor time measured for the helper";

  // Three drawings of about 1.4 s each under a budget of 2 s per request:
  // all drawn, though the helper's whole life would allow the first budget
  // and the second started in (3 s) if the budget were not per request.
  constexpr int budget = 2;
  readers::setDrawingLimits({.processorSeconds = budget, .wallClock = 120s});
  const int side = std::min(readers::maxSide, static_cast<int>(std::sqrt(1.4 / secondsPerPixel)));
  const double start = reapedChildrenSeconds();
  {
    readers::DrawingSession session;
    const readers::RenderSize size[] = {{side, side}};
    for (int request = 0; request < 3; ++request) {
      SCOPED_TRACE(request);
      const auto drawn = session.renderSvgSizes(readers::ByteView(turbulence), size);
      EXPECT_TRUE(drawn) << drawn.reason();
    }
  }
  const double used = reapedChildrenSeconds() - start;
  EXPECT_GT(used, budget + 1) << "the drawings took " << used << " s: too little to tell the budgets apart";
  expectNoChildLeft();
}

}  // namespace
