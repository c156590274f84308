// quorvel-draw: draws one SVG document at the sizes each request asks for, or
// decodes one HEIC or AVIF picture, for the program that started it
// (readers/drawing.h).
//
//   quorvel-draw --processor-seconds N --memory-bytes M
//
// The requests come on standard input and the answers go to standard output
// (readers/drawing_protocol.h). The limits are set here: N seconds of
// processor time for each request, after which the kernel stops the process
// (so a slow document is judged per drawing, not by the sum of them), under a
// hard limit of mostRequests such budgets; and M bytes of data on top of what
// it has on starting (its libraries), past which allocations fail and the
// document is refused.

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>
#include <new>
#include <optional>
#include <string_view>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

#include "drawing/drawing.h"
#include "readers/drawing_protocol.h"

namespace readers::drawing {
namespace {

// The memory this process has mapped for data, in bytes (0 when unknown).
rlim_t dataInUse() {
  std::ifstream statm("/proc/self/statm");
  rlim_t pages[6]{};
  for (rlim_t& value : pages) statm >> value;
  return statm ? pages[5] * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) : 0;
}

std::optional<std::uint64_t> numberOf(std::string_view text) {
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Whole seconds of processor time used so far, rounded up: the unit of
// RLIMIT_CPU.
rlim_t processorSecondsUsed() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const double seconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  return static_cast<rlim_t>(std::ceil(seconds));
}

// The processor time the next request may use: `budget` seconds from now,
// under the hard limit set at the start.
bool allowProcessorTime(rlim_t budget) {
  rlimit processor{};
  if (getrlimit(RLIMIT_CPU, &processor) != 0) return false;
  processor.rlim_cur = std::min(processor.rlim_max, processorSecondsUsed() + budget);
  return setrlimit(RLIMIT_CPU, &processor) == 0;
}

bool setLimits(std::uint64_t processorSeconds, std::uint64_t memoryBytes) {
  // A request may use up to a second more than its budget (whole seconds),
  // and no helper serves more than mostRequests.
  const rlim_t life = processorSecondsUsed() + mostRequests * (processorSeconds + 1);
  const rlimit processor{std::min(life, processorSecondsUsed() + processorSeconds), life};
  const rlim_t inUse = dataInUse();
  const rlimit memory{inUse + memoryBytes, inUse + memoryBytes};
  return processorSeconds > 0 && inUse > 0 && setrlimit(RLIMIT_CPU, &processor) == 0 &&
         setrlimit(RLIMIT_DATA, &memory) == 0;
}

// Calls transfer(done, left) until size bytes have moved; false when it
// ends early or fails.
template <typename Transfer>
bool whole(std::size_t size, Transfer transfer) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t moved = transfer(done, size - done);
    if (moved < 0 && errno == EINTR) continue;
    if (moved <= 0) return false;
    done += static_cast<std::size_t>(moved);
  }
  return true;
}

bool readAll(void* data, std::size_t size) {
  auto* bytes = static_cast<std::uint8_t*>(data);
  return whole(size, [&](std::size_t done, std::size_t left) { return read(STDIN_FILENO, bytes + done, left); });
}

bool writeAll(const void* data, std::size_t size) {
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  return whole(size, [&](std::size_t done, std::size_t left) { return write(STDOUT_FILENO, bytes + done, left); });
}

std::optional<std::uint32_t> readWord() {
  std::array<std::uint8_t, wordBytes> bytes{};
  if (!readAll(bytes.data(), bytes.size())) return std::nullopt;
  return le::get32(bytes.data());
}

struct Request {
  Kind kind = Kind::svg;
  int minSide = 0;
  std::vector<RenderSize> sizes;
};

// What the first request sent, which every later one is drawn from.
struct Document {
  std::optional<Kind> kind;
  std::vector<std::uint8_t> bytes;
};

// The next request, checked as the program's answers are: whatever started
// this process may have sent anything. Nothing at the end of the requests.
std::optional<Request> readRequest(Document& document) {
  std::array<std::uint8_t, requestHeadBytes> head{};
  if (!readAll(head.data(), head.size())) return std::nullopt;
  Request request;
  const std::uint32_t kind = le::get32(head.data());
  const std::uint32_t minSide = le::get32(head.data() + 4);
  const std::uint32_t count = le::get32(head.data() + 8);
  if (kind != static_cast<std::uint32_t>(Kind::svg) && kind != static_cast<std::uint32_t>(Kind::heif))
    return std::nullopt;
  if (document.kind && kind != static_cast<std::uint32_t>(*document.kind)) return std::nullopt;
  if (minSide > static_cast<std::uint32_t>(maxSide) || count == 0 || count > mostSizes) return std::nullopt;
  request.kind = static_cast<Kind>(kind);
  request.minSide = static_cast<int>(minSide);
  for (std::uint32_t i = 0; i < count; ++i) {
    const auto width = readWord();
    const auto height = readWord();
    if (!width || !height) return std::nullopt;
    const bool ownSize = *width == 0 && *height == 0;
    if (!ownSize && !acceptableSize(*width, *height)) return std::nullopt;
    request.sizes.push_back({static_cast<int>(*width), static_cast<int>(*height)});
  }
  // A picture file is decoded at its own size only.
  if (request.kind == Kind::heif && (count != 1 || request.sizes[0].width != 0)) return std::nullopt;
  // The document comes with the first request only, and is never empty.
  const auto length = readWord();
  if (!length || *length > largestDocument || (*length == 0) != document.kind.has_value()) return std::nullopt;
  if (!document.kind) {
    document.bytes.resize(*length);
    if (!readAll(document.bytes.data(), document.bytes.size())) return std::nullopt;
    document.kind = request.kind;
  }
  return request;
}

void answer(const Request& request, const Document& document) {
  if (request.kind == Kind::svg) {
    drawSvg(document.bytes, request.minSide, request.sizes);
    return;
  }
  const Decoded picture = decodeHeif(document.bytes, request.minSide);
  if (picture) sendPicture(*picture);
  else sendRefusal(picture.reason());
}

}  // namespace

bool sendPicture(const Raster& picture) {
  const std::uint32_t kind = picture.kind == PixelKind::Opaque ? opaqueAnswer : alphaAnswer;
  const auto head = words<3>({static_cast<std::uint32_t>(picture.width), static_cast<std::uint32_t>(picture.height), kind});
  if (!writeAll(head.data(), head.size())) return false;
  std::vector<std::uint8_t> row(static_cast<std::size_t>(picture.width) * wordBytes);
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) le::put32(row.data() + static_cast<std::size_t>(x) * wordBytes, picture.pixel(x, y));
    if (!writeAll(row.data(), row.size())) return false;
  }
  return true;
}

bool sendRefusal(std::string reason) {
  reason.resize(std::min<std::size_t>(reason.size(), longestReason));
  const auto head = words<3>({0, static_cast<std::uint32_t>(reason.size()), 0});
  return writeAll(head.data(), head.size()) && writeAll(reason.data(), reason.size());
}

}  // namespace readers::drawing

// Built with AddressSanitizer or ThreadSanitizer (make test-sanitize,
// test-tsan, the fuzzers), an allocation past the memory limit must fail as
// it does without them, so the document is refused instead of the helper
// aborting.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }
extern "C" const char* __tsan_default_options() { return "allocator_may_return_null=1"; }

int main(int argc, char** argv) {
  using namespace readers::drawing;
  std::optional<std::uint64_t> processorSeconds;
  std::optional<std::uint64_t> memoryBytes;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string_view option = argv[i];
    if (option == "--processor-seconds") processorSeconds = numberOf(argv[i + 1]);
    else if (option == "--memory-bytes") memoryBytes = numberOf(argv[i + 1]);
  }
  if (argc != 5 || !processorSeconds || !memoryBytes) {
    std::fprintf(stderr, "usage: %s --processor-seconds N --memory-bytes M (started by quorvel)\n", argv[0]);
    return 2;
  }
  if (!setLimits(*processorSeconds, *memoryBytes)) return 3;
  // After a refusal the program ends this helper; after an exception this
  // helper ends itself, whatever state the libraries were left in.
  try {
    Document document;
    for (std::uint32_t served = 0; served < mostRequests; ++served) {
      const auto request = readRequest(document);
      if (!request || !allowProcessorTime(*processorSeconds)) break;
      answer(*request, document);
    }
  } catch (const std::bad_alloc&) {
    sendRefusal("out of memory");
  } catch (const std::exception& error) {
    sendRefusal(std::string("failed: ") + error.what());
  }
  // No tear-down: the answers are sent, and the libraries' caches die with
  // the process.
  _exit(0);
}
