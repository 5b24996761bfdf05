// The plug-in's six parameters as the host sees them: names, labels, display texts and the
// vendor-specific conversions. The display table doubles as the check that the Linux and both
// Windows builds print the same texts.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "shell/tinechoParamManager.h"

namespace {

using tp = tinechoParamManager;

constexpr int32_t kHostTextLength = 8;  // the host's parameter text length
// None of the expected texts contains '#', so a byte that still holds it was never written.
constexpr char kUntouched = '#';

// The fill leaves no terminator in the 32 bytes, so text() needs a callee that has written one;
// otherwise it would read past the end. The room beyond the length passed to the callee makes an
// overrun visible.
struct hostText {
  hostText() { std::memset(bytes, kUntouched, sizeof bytes); }
  char bytes[32];
  std::string text() const { return std::string(bytes); }
};

std::string display(tp& r, int32_t index) {
  hostText b;
  r.getDisplay(index, b.bytes, kHostTextLength);
  // Eight characters fill bytes 0 to 7 and the terminator byte 8, so byte 9 is the first that must
  // stay as filled.
  EXPECT_EQ(b.bytes[kHostTextLength + 1], kUntouched)
      << "display stays inside 8 characters and a terminator";
  return b.text();
}

TEST(TinechoParams, ConstructionRegistersSixParametersAtTheirDefaults) {
  tp r;
  EXPECT_EQ(r.getParamCount(), param::kCount);
  // The normalised value is (real - minimum) / (maximum - minimum), for Delay (77.73 - 4) / 146 =
  // 0.505. Repeat and Depth spell out the quotient because the comparison below is exact.
  struct defaultCase {
    int32_t index;
    int32_t type;
    float minimum, maximum, real, normalized;
  };
  const defaultCase cases[] = {
      {param::kMicLevel, tp::kParamLinear, 0, 1, 0, 0},
      {param::kDelay, tp::kParamLinear, 4, 150, 77.73f, 0.505f},
      {param::kRepeat, tp::kParamLinear, 0, 0.7f, 0.434f, 0.434f / 0.7f},
      {param::kDepth, tp::kParamPercent, 0, 60, 29.7f, 29.7f / 60.0f},
      {param::kInputSelector, tp::kParamInteger, 0, 1, 0, 0},
      {param::kPowerSwitch, tp::kParamInteger, 0, 1, 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.index);
    EXPECT_EQ(r.getType(c.index), c.type);
    EXPECT_EQ(r.getMin(c.index), c.minimum);
    EXPECT_EQ(r.getMax(c.index), c.maximum);
    EXPECT_EQ(r.getReal(c.index), c.real);
    EXPECT_EQ(r.getDefault(c.index), c.real);
    EXPECT_EQ(r.getNormalized(c.index), c.normalized);
  }
  // These two allow four units in the last place, since the single-precision quotient need not be
  // the float nearest to the decimal value.
  EXPECT_FLOAT_EQ(r.getNormalized(param::kRepeat), 0.62f);
  EXPECT_FLOAT_EQ(r.getNormalized(param::kDepth), 0.495f);
}

TEST(TinechoParams, NamesAndLabelsForTheHost) {
  tp r;
  const char* shortNames[] = {"Mic Lvl", "Delay", "Repeat", "Depth", "Input", "Power"};
  const char* longNames[] = {"Mic Level", "Delay", "Repeat", "Depth", "Input Selector",
                             "Power Switch"};
  for (int32_t i = 0; i < param::kCount; ++i) {
    SCOPED_TRACE(i);
    hostText name;
    r.getName(i, name.bytes, kHostTextLength);
    EXPECT_EQ(name.text(), shortNames[i]);
    hostText longName;
    // The length decides which name comes back: "Mic Level" has nine characters and does not fit
    // 8, while 24 has room for the longest, "Input Selector" with 14.
    r.getName(i, longName.bytes, 24);
    EXPECT_EQ(longName.text(), longNames[i]);
    hostText label;
    r.getLabel(i, label.bytes, kHostTextLength);
    // An empty label must still be terminated, or text() would begin with '#'.
    EXPECT_EQ(label.text(), "");
  }
}

TEST(TinechoParams, DisplaysRightAfterConstruction) {
  tp r;
  // Numeric parameters show ten times the normalised value, not the real one: Repeat at 0.434 of
  // 0.7 is 0.62 and prints 6.2.
  const char* expected[] = {"0.0", "5.1", "6.2", "4.9", "Mic", "On"};
  for (int32_t i = 0; i < param::kCount; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(display(r, i), expected[i]);
  }
}

// Every case prints through the C library; halfway cases (1.25, 3.75, 5.25) must round to even
// on every build, as the C99 stdio does.
TEST(TinechoParams, DisplayTextsAreTheSameOnEveryBuild) {
  struct displayCase {
    const char* what;
    int32_t index;
    bool normalized;  // the value is normalised (else real)
    float value;
    const char* expected;
  };
  // The exponent texts fill the eight characters exactly, without the plus sign and leading zero
  // of printf's %e (1.000e+38, -1.000e+07). For 0.525f the exact product is 5.24999976, and
  // rounding it to single precision gives the tie 5.25.
  const displayCase cases[] = {
      {"Mic Level full", param::kMicLevel, true, 1.0f, "10.0"},
      {"Delay unclamped above 1", param::kDelay, true, 1.2f, "12.0"},
      {"Delay below 0", param::kDelay, true, -0.5f, "-5.0"},
      {"Depth at real 60 shows the knob", param::kDepth, false, 60.0f, "10.0"},
      {"Depth at real 30", param::kDepth, false, 30.0f, "5.0"},
      {"Repeat at real max", param::kRepeat, false, 0.7f, "10.0"},
      {"halfway 1.25 to even", param::kMicLevel, true, 0.125f, "1.2"},
      {"halfway 3.75 to even", param::kMicLevel, true, 0.375f, "3.8"},
      {"halfway 5.25 to even", param::kRepeat, true, 0.525f, "5.2"},
      {"huge value in exponent form", param::kDelay, true, 1e37f, "1.000e38"},
      {"huge negative in exponent form", param::kDepth, true, -1e6f, "-1.000e7"},
      {"input at half is Line", param::kInputSelector, true, 0.5f, "Line"},
      {"input just below half is Mic", param::kInputSelector, true, 0.4999f, "Mic"},
      {"power just below half is Off", param::kPowerSwitch, true, 0.4999f, "Off"},
      {"power at half is On", param::kPowerSwitch, true, 0.5f, "On"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    tp r;
    if (c.normalized) {
      r.setNormalized(c.index, c.value);
    } else {
      r.setReal(c.index, c.value);
    }
    EXPECT_EQ(display(r, c.index), c.expected);
  }
}

// A double-precision product would print 5.0 in both cases: 0.505f lies slightly under 0.505 and
// gives 5.04999995, 0.495f lies slightly over 0.495 and gives 4.95000005. Rounding the product to
// float moves each to the other side of the tie.
TEST(TinechoParams, HalfwayProductIsFormedInSinglePrecision) {
  tp r;
  r.setNormalized(param::kDelay, 0.505f);  // 10 * 0.505f is 5.05000019 in single precision
  EXPECT_EQ(display(r, param::kDelay), "5.1");
  r.setNormalized(param::kDepth, 0.495f);  // 4.94999981
  EXPECT_EQ(display(r, param::kDepth), "4.9");
}

TEST(TinechoParams, DisplayOfOtherIndicesAndShortBuffers) {
  tp r;
  EXPECT_EQ(display(r, 6), "   0");  // unregistered: the registry's text of real 0
  hostText b;
  r.getDisplay(param::kInputSelector, b.bytes, 2);
  EXPECT_EQ(b.text(), "Mi");
  EXPECT_EQ(b.bytes[3], kUntouched);
  hostText none;
  r.getDisplay(param::kDelay, none.bytes, 0);
  // With length 0 not even a terminator is written, so the byte is compared directly; text() would
  // find no end.
  EXPECT_EQ(none.bytes[0], kUntouched);
  r.getDisplay(param::kDelay, nullptr, 8);  // ignored
}

TEST(TinechoParams, VendorSpecificConversions) {
  // The last field is what the output holds afterwards. It starts at -1, so -1 in a refused case
  // means it was left alone.
  struct convertCase {
    const char* what;
    int32_t request;
    std::intptr_t index;
    float value;
    bool answered;
    float written;
  };
  // Clamping goes one way: a real Delay of 200 would be 196 / 146 = 1.34 and becomes 1, while a
  // normalised 1.5 gives 4 + 1.5 * 146 = 223. The switch yields a whole number, so 0.5 becomes 1.
  const convertCase cases[] = {
      {"real to normalised, Delay default", tp::kRequestRealToNormalized, param::kDelay, 77.73f, true,
       0.505f},
      {"real to normalised is clamped", tp::kRequestRealToNormalized, param::kDelay, 200.0f, true, 1.0f},
      {"real to normalised, Depth", tp::kRequestRealToNormalized, param::kDepth, 60.0f, true, 1.0f},
      {"normalised to real, Delay", tp::kRequestNormalizedToReal, param::kDelay, 0.5f, true, 77.0f},
      {"normalised to real, switch", tp::kRequestNormalizedToReal, param::kPowerSwitch, 0.5f, true,
       1.0f},
      {"normalised to real extrapolates", tp::kRequestNormalizedToReal, param::kDelay, 1.5f, true,
       223.0f},
      {"other request", 1, param::kDelay, 0.5f, false, -1.0f},
      {"index below", tp::kRequestRealToNormalized, -1, 0.5f, false, -1.0f},
      {"index above", tp::kRequestNormalizedToReal, param::kCount, 0.5f, false, -1.0f},
      {"index far above", tp::kRequestNormalizedToReal, INTPTR_MAX, 0.5f, false, -1.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    tp r;
    float out = -1.0f;
    EXPECT_EQ(r.convertForHost(c.request, c.index, c.value, &out), c.answered);
    EXPECT_EQ(out, c.written);
    // A null destination turns even the answerable requests into a refusal.
    EXPECT_FALSE(r.convertForHost(c.request, c.index, c.value, nullptr));
  }
}

TEST(TinechoParams, VendorSpecificPassesTempoSyncTypesThrough) {
  for (int32_t type : {tp::kParamSyncTime, tp::kParamSyncRate}) {
    SCOPED_TRACE(type);
    tp r;
    r.addParam(param::kDelay, "Delay", "Delay", "", 4, 150, 77.73f, type);
    // The constructor has already registered Delay; registering the index again keeps its range
    // and default but changes its type.
    float out = 0.0f;
    // With the linear type 300 would be clamped to 1, and 0.25 below would become 40.5, so
    // unchanged values show that no conversion took place.
    EXPECT_TRUE(r.convertForHost(tp::kRequestRealToNormalized, param::kDelay, 300.0f, &out));
    EXPECT_EQ(out, 300.0f);
    EXPECT_TRUE(r.convertForHost(tp::kRequestNormalizedToReal, param::kDelay, 0.25f, &out));
    EXPECT_EQ(out, 0.25f);
  }
}

TEST(TinechoParams, VendorSpecificRealToNormalizedOfDelayIsTheExactQuotient) {
  tp r;
  float out = 0.0f;
  ASSERT_TRUE(r.convertForHost(tp::kRequestRealToNormalized, param::kDelay, 77.73f, &out));
  // The comparison is exact: the same single-precision subtraction and division are expected, with
  // 146 = 150 - 4, and a result one bit off fails.
  EXPECT_EQ(out, (77.73f - 4.0f) / 146.0f);
}

}  // namespace
