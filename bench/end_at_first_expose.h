#pragma once
// Ends the process after the first expose has been handled, which for a
// widget window includes painting it, and prints the resident memory at that
// moment as "idle_kib <n>": the window is up and waiting for the user.
// _Exit leaves tear-down out of the time.

#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWindow>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace bench {

// A memory figure of this process from /proc/self/status, in KiB: "VmRSS:"
// (resident now) or "VmHWM:" (its peak, without its children's).
inline long statusKib(const std::string& field) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind(field, 0) == 0) return std::stol(line.substr(field.size()));
  return -1;
}

class EndAtFirstExpose : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Expose && !queued_) {
      if (auto* window = qobject_cast<QWindow*>(watched); window && window->isExposed()) {
        queued_ = true;
        QTimer::singleShot(0, [] {
          std::printf("idle_kib %ld\n", statusKib("VmRSS:"));
          std::fflush(stdout);
          std::_Exit(0);
        });
      }
    }
    return false;
  }

 private:
  bool queued_ = false;
};

}  // namespace bench
