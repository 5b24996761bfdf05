// Hosts pass the same buffer for input and output (in place) or separate ones. Both give the same
// bits, and out of place the input buffers are never written: here they are read-only pages, so a
// single store into them faults.
#include "tests/support/batteryFixture.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/mman.h>
#include <unistd.h>
#endif

using namespace battery;

namespace {
constexpr std::size_t kFrames = 48000;
constexpr std::size_t kBlock = 480;

// Page-aligned samples that can be made read-only.
class LockableSamples {
 public:
  explicit LockableSamples(std::size_t count) : bytes(roundUp(count * sizeof(float))) {
#if defined(_WIN32)
    data = static_cast<float*>(VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
#else
    void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    data = p == MAP_FAILED ? nullptr : static_cast<float*>(p);
#endif
  }
  ~LockableSamples() {
#if defined(_WIN32)
    VirtualFree(data, 0, MEM_RELEASE);
#else
    munmap(data, bytes);
#endif
  }
  void lock() {
#if defined(_WIN32)
    DWORD old;
    VirtualProtect(data, bytes, PAGE_READONLY, &old);
#else
    mprotect(data, bytes, PROT_READ);
#endif
  }
  float* data;

 private:
  static std::size_t roundUp(std::size_t n) {
    const std::size_t page = 65536;  // a multiple of every page size we run on
    return (n + page - 1) / page * page;
  }
  std::size_t bytes;
};

struct Layout {
  const char* name;
  bool monoOut;
  bool monoIn;
};
const Layout kLayouts[] = {
    {"2 in 2 out", false, false},
    {"1 in 2 out", false, true},
    {"2 in 1 out", true, false},
};
}  // namespace

class InPlace : public BatteryTest, public ::testing::WithParamInterface<Layout> {};

TEST_P(InPlace, SameBitsAsOutOfPlaceAndInputsStayUntouched) {
  const Layout layout = GetParam();
  Host h;
  h.setPinConnected(true, 1, !layout.monoOut);
  h.setPinConnected(false, 1, !layout.monoIn);
  auto outOfPlace = fresh(h);
  auto inPlace = fresh(h);

  Rng rng(0xB0FF);
  LockableSamples in[2] = {LockableSamples(kFrames), LockableSamples(kFrames)};
  std::vector<float> shared[2];
  for (int c = 0; c < 2; ++c) {
    for (std::size_t i = 0; i < kFrames; ++i) in[c].data[i] = i < kFrames / 4 ? rng.noise() : 0.0f;
    shared[c].assign(in[c].data, in[c].data + kFrames);
  }
  const std::vector<float> original[2] = {shared[0], shared[1]};
  for (auto& samples : in) samples.lock();

  std::vector<float> out[2] = {std::vector<float>(kFrames, 0.0f), std::vector<float>(kFrames, 0.0f)};
  for (std::size_t at = 0; at < kFrames; at += kBlock) {
    float* ins[2] = {in[0].data + at, in[1].data + at};
    float* outs[2] = {out[0].data() + at, out[1].data() + at};
    outOfPlace->process(ins, outs, kBlock);
    float* both[2] = {shared[0].data() + at, shared[1].data() + at};
    inPlace->process(both, both, kBlock);
  }
  for (int c = 0; c < 2; ++c)
    EXPECT_EQ(std::memcmp(in[c].data, original[c].data(), kFrames * sizeof(float)), 0) << c;
  EXPECT_TRUE(sameBits(out[0], shared[0])) << layout.name;
  if (!layout.monoOut) {
    EXPECT_TRUE(sameBits(out[1], shared[1])) << layout.name;
  } else {
    // One output: the second channel belongs to the host and is not written.
    EXPECT_TRUE(sameBits(shared[1], original[1]));
  }
}

INSTANTIATE_TEST_SUITE_P(Layouts, InPlace, ::testing::ValuesIn(kLayouts),
                         [](const auto& info) {
                           std::string n = info.param.name;
                           for (char& ch : n)
                             if (ch == ' ') ch = '_';
                           return n;
                         });
