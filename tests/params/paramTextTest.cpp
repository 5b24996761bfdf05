// Names, labels, value texts and text input. The expected texts are the same on the Linux and
// both Windows builds: halfway cases round to even as the C99 stdio does.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "params/cw_paramManager.h"
#include "tests/params/paramTestSupport.h"

namespace {

using pm = cw_paramManager;

// No expected text in the marker checks relies on this character staying in place by chance: it is
// non-zero, so a stray terminator or padding byte shows as well as a stray letter.
constexpr char kUntouched = '#';

// A buffer prefilled with a marker, so writes past the allowed length show.
struct textBuffer {
  // Every byte is set, so the buffer starts without a terminator.
  textBuffer() { std::memset(bytes, kUntouched, sizeof bytes); }
  char bytes[600];
  // Call this only after something has written a terminator into bytes; on an untouched buffer the
  // string constructor would read past the end.
  std::string text() const { return std::string(bytes); }
};

TEST(ParamText, NameShortUpToEightLongAbove) {
  cw_paramManager r;
  r.addParam(1, "Repeat Amount", "Repeat", "", 0, 1, 0, pm::kParamLinear);
  struct nameCase {
    int32_t maxLength;
    const char* expected;
  };
  // Up to 8 characters the short name is used and cut if needed, so 3 gives "Rep". From 9 on the
  // long name takes over, even though at 9 it is itself cut to "Repeat Am". Length 0 still writes
  // a terminator.
  const nameCase cases[] = {{8, "Repeat"}, {9, "Repeat Am"}, {3, "Rep"}, {0, ""}, {20, "Repeat Amount"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.maxLength);
    textBuffer b;
    r.getName(1, b.bytes, c.maxLength);
    EXPECT_EQ(b.text(), c.expected);
    // For "Repeat" with maxLength 8, bytes 6, 7 and 8 must be zero and byte 9 must still hold the
    // marker. A caller therefore has to provide maxLength + 1 bytes, and all of them are written.
    for (int32_t i = static_cast<int32_t>(std::strlen(c.expected)); i <= c.maxLength; ++i) {
      EXPECT_EQ(b.bytes[i], 0) << "zero padding up to and including maxLength";
    }
    EXPECT_EQ(b.bytes[c.maxLength + 1], kUntouched);
  }
  textBuffer b;
  // No parameter has index 42. The buffer must still be terminated, or a caller would show
  // whatever was in it before.
  r.getName(42, b.bytes, 8);
  EXPECT_EQ(b.text(), "");
}

TEST(ParamText, LabelByType) {
  struct labelCase {
    const char* what;
    int32_t type;
    bool synced;
    int32_t maxLength;
    const char* expected;
  };
  // "msec" has four letters but is used only from maxLength 5; at 4 the label is already "ms".
  // Synced parameters have an empty label, because their text is a note division without a unit.
  const labelCase cases[] = {
      {"free time, long", pm::kParamSyncTime, false, 8, "msec"},
      {"free time, exactly 5", pm::kParamSyncTime, false, 5, "msec"},
      {"free time, short", pm::kParamSyncTime, false, 4, "ms"},
      {"synced time", pm::kParamSyncTime, true, 8, ""},
      {"free norm time", pm::kParamSyncTimeNorm, false, 8, "msec"},
      {"synced norm time", pm::kParamSyncTimeNorm, true, 8, ""},
      {"free rate", pm::kParamSyncRate, false, 8, "Hz"},
      {"synced rate", pm::kParamSyncRate, true, 8, ""},
      {"free norm rate", pm::kParamSyncRateNorm, false, 8, "Hz"},
      {"rate cut to 1", pm::kParamSyncRate, false, 1, "H"},
      {"unit label", pm::kParamLinear, false, 8, "dB"},
      {"unit label cut", pm::kParamDecibel, false, 1, "d"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // singleParam registers "dB" as the unit for all of them, so "msec", "Hz" and the empty labels
    // prove that the type overrides the registered unit.
    singleParam p(c.type, 0.1f, 10, c.synced);
    textBuffer b;
    p.registry.getLabel(kTestIndex, b.bytes, c.maxLength);
    EXPECT_EQ(b.text(), c.expected);
    EXPECT_EQ(b.bytes[c.maxLength + 1], kUntouched);
  }
}

struct formatCase {
  const char* what;
  int32_t type;
  float minimum, maximum;
  bool synced;
  // Passed straight to formatValue and not limited to the range: several rows hold values far
  // outside it to reach the exponent form.
  float value;
  // Counts characters without the terminator, so the buffer needs one byte more.
  int32_t maxLength;
  const char* expected;
};

// Decimals shrink as the value grows: three below 1, two below 10, one below 100, none from 100.
// The comparison uses the signed value, so -2 counts as below 1 and reads "-2.000". The halfway
// rows use fractions a float holds exactly, such as 0.0625, so the rounding to even is really what
// decides: 0.0625 becomes "0.062".
TEST(ParamText, FormatValueByType) {
  // When a number is too long, decimals go first: 9.99 in three characters fails as "9.99" and
  // "10.0" and ends as "10". Next comes the exponent form with as many digits as fit, so 123456792
  // in eight is "1.2346e8". If even that is too long, as "-1e30" is for four, the field is filled
  // with '#', so a cut number can never be taken for a real one.
  const formatCase cases[] = {
      {"decimal below 1", pm::kParamDecimal, 0, 1000, false, 0.5f, 8, "0.500"},
      {"decimal below 10", pm::kParamDecimal, 0, 1000, false, 9.99f, 8, "9.99"},
      {"decimal below 100", pm::kParamDecimal, 0, 1000, false, 42.27f, 8, "42.3"},
      {"decimal from 100", pm::kParamDecimal, 0, 1000, false, 100.0f, 8, " 100"},
      {"decimal negative", pm::kParamDecimal, -10, 10, false, -2.0f, 8, "-2.000"},
      {"decimal with fewer decimals for maxLength", pm::kParamDecimal, 0, 1000, false, 0.5f, 4, "0.50"},
      {"decimal halfway, 3 places", pm::kParamDecimal, 0, 1000, false, 0.0625f, 8, "0.062"},
      {"decimal halfway, 2 places", pm::kParamDecimal, 0, 1000, false, 1.125f, 8, "1.12"},
      {"decimal halfway, 1 place", pm::kParamDecimal, 0, 1000, false, 10.25f, 8, "10.2"},
      {"decimal halfway, 0 places", pm::kParamDecimal, 0, 1000, false, 100.5f, 8, " 100"},
      {"exponential", pm::kParamExponential, 20, 20000, false, 1.5f, 8, "1.50"},
      {"exponential large", pm::kParamExponential, 20, 20000, false, 12345.6f, 8, "12346"},
      {"switch at half", pm::kParamSwitch, 0, 1, false, 0.5f, 8, "Off"},
      {"switch above half", pm::kParamSwitch, 0, 1, false, 0.51f, 8, "On"},
      {"switch word that fits", pm::kParamSwitch, 0, 1, false, 1.0f, 2, "On"},
      {"switch word that does not fit", pm::kParamSwitch, 0, 1, false, 0.0f, 2, "##"},
      {"neither word fits one character", pm::kParamSwitch, 0, 1, false, 0.0f, 1, "#"},
      {"nor the other", pm::kParamSwitch, 0, 1, false, 1.0f, 1, "#"},
      {"integer padded", pm::kParamInteger, 0, 10, false, 7.0f, 8, "   7"},
      {"integer truncated", pm::kParamInteger, 0, 10, false, 7.9f, 8, "   7"},
      {"integer negative truncated", pm::kParamInteger, -10, 10, false, -7.9f, 8, "  -7"},
      {"integer just below zero is zero", pm::kParamInteger, -10, 10, false, -0.9f, 8, "   0"},
      {"integer negative zero is zero", pm::kParamInteger, -10, 10, false, -0.0f, 8, "   0"},
      {"integer -1 keeps its sign", pm::kParamInteger, -10, 10, false, -1.0f, 8, "  -1"},
      {"integer wider than 4", pm::kParamInteger, 0, 1e6f, false, 12345.0f, 8, "12345"},
      {"integer huge in exponent form", pm::kParamInteger, 0, 1, false, 1e30f, 8, "1.000e30"},
      {"integer huge negative", pm::kParamInteger, 0, 1, false, -1e30f, 12, "-1.000000e30"},
      {"integer largest exact", pm::kParamInteger, 0, 1, false, 2147483520.0f, 12, "2147483520"},
      {"division", pm::kParamTempoDivision, 0, 15, false, 3.0f, 8, "1/8 T"},
      {"division 14", pm::kParamTempoDivision, 0, 15, false, 14.0f, 8, "1/1  "},
      {"division above range", pm::kParamTempoDivision, 0, 15, false, 99.0f, 8, "1/1  "},
      {"division short of room loses its spaces", pm::kParamTempoDivision, 0, 15, false, 3.0f, 4, "1/8T"},
      {"synced time", pm::kParamSyncTime, 0, 1000, true, 7.0f, 8, "1/8. "},
      {"synced time 15", pm::kParamSyncTime, 0, 1000, true, 15.0f, 8, "1/1  "},
      {"synced time beyond table", pm::kParamSyncTime, 0, 1000, true, 40.0f, 8, "1/1  "},
      {"synced time negative", pm::kParamSyncTime, 0, 1000, true, -2.0f, 8, "1/32 "},
      {"free time", pm::kParamSyncTime, 0, 1000, false, 150.0f, 8, " 150"},
      {"synced rate 0", pm::kParamSyncRate, 0.1f, 10, true, 0.0f, 8, "1/32 "},
      {"synced rate 15", pm::kParamSyncRate, 0.1f, 10, true, 15.0f, 8, "1/1  "},
      {"free rate", pm::kParamSyncRate, 0.1f, 10, false, 0.25f, 8, "0.250"},
      {"synced norm time", pm::kParamSyncTimeNorm, 0, 1000, true, 0.5f, 8, "1/8. "},
      {"free norm time", pm::kParamSyncTimeNorm, 0, 1000, false, 0.25f, 8, " 250"},
      {"synced norm rate 0", pm::kParamSyncRateNorm, 0.1f, 10, true, 0.0f, 8, "1/1  "},
      {"synced norm rate 1", pm::kParamSyncRateNorm, 0.1f, 10, true, 1.0f, 8, "1/32 "},
      {"free norm rate", pm::kParamSyncRateNorm, 0.1f, 10, false, 2.5f, 8, "2.50"},
      {"note A3", pm::kParamNote, 0, 127, false, 69.0f, 8, "A3"},
      {"note C3", pm::kParamNote, 0, 127, false, 60.0f, 8, "C3"},
      {"note C#3", pm::kParamNote, 0, 127, false, 61.0f, 8, "C#3"},
      {"note C-2", pm::kParamNote, 0, 127, false, 0.0f, 8, "C-2"},
      {"note -1 is B-3", pm::kParamNote, -24, 127, false, -1.0f, 8, "B-3"},
      {"note -12 is C-3", pm::kParamNote, -24, 127, false, -12.0f, 8, "C-3"},
      {"note -13 is B-4", pm::kParamNote, -24, 127, false, -13.0f, 8, "B-4"},
      {"linear padded", pm::kParamLinear, 4, 150, false, 150.0f, 8, " 150"},
      {"linear halfway to even", pm::kParamLinear, 0, 10, false, 2.5f, 8, "   2"},
      {"linear halfway up to even", pm::kParamLinear, 0, 10, false, 3.5f, 8, "   4"},
      {"linear half", pm::kParamLinear, 0, 10, false, 0.5f, 8, "   0"},
      {"percent", pm::kParamPercent, 0, 60, false, 29.7f, 8, "  30"},
      {"decibel", pm::kParamDecibel, -60, 0, false, -12.0f, 8, " -12"},
      {"unknown code", 77, 0, 10, false, 7.0f, 8, "   7"},
      {"huge value in exponent form", pm::kParamLinear, 0, 1, false, 1e38f, 8, "1.000e38"},
      {"huge decimal in exponent form", pm::kParamDecimal, 0, 1, false, -3e38f, 8, "-3.00e38"},
      {"maxLength 1 too short for any form", pm::kParamLinear, 0, 1000, false, 150.0f, 1, "#"},
      {"eight digits kept", pm::kParamLinear, 0, 1, false, 12345678.0f, 8, "12345678"},
      {"nine digits in exponent form", pm::kParamLinear, 0, 1, false, 123456792.0f, 8, "1.2346e8"},
      {"negative, eight characters", pm::kParamLinear, 0, 1, false, -1234567.0f, 8, "-1234567"},
      {"negative, nine characters", pm::kParamLinear, 0, 1, false, -12345678.0f, 8, "-1.235e7"},
      {"decimals rounded away for room", pm::kParamDecimal, 0, 1000, false, 9.99f, 3, "10"},
      {"tiny exponent form", pm::kParamLinear, 0, 1, false, 1e30f, 4, "1e30"},
      {"too big for four", pm::kParamLinear, 0, 1, false, -1e30f, 4, "####"},
      {"not a number", pm::kParamLinear, 0, 1, false, std::numeric_limits<float>::quiet_NaN(), 8, "nan"},
      {"negative not a number", pm::kParamDecimal, 0, 1, false, -std::numeric_limits<float>::quiet_NaN(), 8, "nan"},
      {"infinite", pm::kParamExponential, 20, 20000, false, std::numeric_limits<float>::infinity(), 8, "inf"},
      {"integer minus infinity", pm::kParamInteger, 0, 1, false, -std::numeric_limits<float>::infinity(), 8, "-inf"},
      {"note beyond eight characters", pm::kParamNote, 0, 1, false, -1e9f, 8, "########"},
  };
  // Integers truncate toward zero, so -7.9 shows -7 and -0.9 shows 0 without a sign. Note octaves
  // must round down instead: 69 is 5 * 12 + 9, giving A and octave 5 - 2 = 3, while -1 belongs to
  // the group starting at -12, giving B-3. Truncating -1 / 12 to 0 would show it as B-2.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // What a value means depends on the synced flag. Synced time and rate take it as a division
    // number, clamped to the table, so -2 shows the first division and 40 the last. The normalised
    // kinds take a position, and the rate runs backwards: 0 is "1/1" and 1 is "1/32". Unsynced,
    // normalised time is scaled by the range, 0.25 of 1000 to 250, while normalised rate prints
    // the number as given.
    singleParam p(c.type, c.minimum, c.maximum, c.synced);
    textBuffer b;
    p.registry.formatValue(kTestIndex, b.bytes, c.value, c.maxLength);
    EXPECT_EQ(b.text(), c.expected);
    EXPECT_EQ(b.bytes[c.maxLength + 1], kUntouched) << "writes maxLength characters and a terminator";
  }
}

TEST(ParamText, FormatValueWithZeroLengthWritesNothing) {
  singleParam p(pm::kParamLinear, 0, 1);
  textBuffer b;
  // Length 0 writes not even a terminator here, unlike getName and getDisplayNoSpaces, which leave
  // an empty string. A caller passing 0 must not read the buffer afterwards.
  p.registry.formatValue(kTestIndex, b.bytes, 1.0f, 0);
  EXPECT_EQ(b.bytes[0], kUntouched);
  p.registry.formatValue(kTestIndex, nullptr, 1.0f, 8);  // ignored
}

TEST(ParamText, DisplayVariants) {
  singleParam p(pm::kParamLinear, 4, 150);
  cw_paramManager& r = p.registry;
  // (77.73 - 4) / (150 - 4) = 73.73 / 146 = 0.505, the position that getNormalizedText prints
  // further down. The display rounds the real value to 78 and pads it to four characters.
  r.setReal(kTestIndex, 77.73f);
  textBuffer b;
  r.getDisplay(kTestIndex, b.bytes, 8);
  EXPECT_EQ(b.text(), "  78");

  textBuffer noSpaces;
  r.getDisplayNoSpaces(kTestIndex, noSpaces.bytes, 8);
  EXPECT_EQ(noSpaces.text(), "78");
  textBuffer empty;
  r.getDisplayNoSpaces(kTestIndex, empty.bytes, 0);
  EXPECT_EQ(empty.text(), "");
  // Byte 0 holds the terminator, and nothing may be written after it.
  EXPECT_EQ(empty.bytes[1], kUntouched);

  textBuffer normalized;
  r.getNormalizedText(kTestIndex, normalized.bytes);
  EXPECT_EQ(normalized.text(), "0.505000");
  // "0.505000" takes bytes 0 to 7 and the terminator byte 8, so a caller of getNormalizedText,
  // which takes no length, must provide nine bytes.
  EXPECT_EQ(normalized.bytes[9], kUntouched);
  // setNormalized keeps a position outside 0 to 1 as it is. Six decimals of 1e10 would overrun the
  // eight characters, so the text must switch to the exponent form.
  r.setNormalized(kTestIndex, 1e10f);
  textBuffer huge;
  r.getNormalizedText(kTestIndex, huge.bytes);
  EXPECT_EQ(huge.text(), "1.000e10");

  textBuffer formatted;
  // The position is converted before formatting: 1 is the maximum, 150. This call takes no length
  // either, and it also keeps to eight characters and a terminator.
  r.formatNormalized(kTestIndex, formatted.bytes, 1.0f);
  EXPECT_EQ(formatted.text(), " 150");
  EXPECT_EQ(formatted.bytes[9], kUntouched);
}

TEST(ParamText, DisplayNoSpacesOfADivision) {
  singleParam p(pm::kParamSyncTime, 0, 1000, true);
  p.registry.setNormalized(kTestIndex, 0.25f);  // division 3
  textBuffer b;
  p.registry.getDisplayNoSpaces(kTestIndex, b.bytes, 8);
  // The blank inside "1/8 T" goes as well, not only padding at the front. The shortened text stays
  // readable as input, since parseTempoDivision accepts "1/8T".
  EXPECT_EQ(b.text(), "1/8T");
}

TEST(ParamText, ValueStringsOfAnIntegerParameter) {
  struct stringsCase {
    const char* what;
    int32_t type;
    float minimum, maximum;
    std::vector<std::string> expected;
  };
  // Both bounds are truncated toward zero before counting, so -2.7 to 2.7 lists -2 to 2, five
  // entries, and not -3 to 3.
  const stringsCase cases[] = {
      {"switch", pm::kParamInteger, 0, 1, {"0", "1"}},
      {"negative to positive, truncated", pm::kParamInteger, -2.7f, 2.7f, {"-2", "-1", "0", "1", "2"}},
      {"other types keep the list", pm::kParamLinear, 0, 1, {"keep"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    singleParam p(c.type, c.minimum, c.maximum);
    // The starting entry tells the two outcomes apart: an integer parameter replaces the list's
    // contents, while another type must leave them alone.
    std::vector<std::string> strings{"keep"};
    p.registry.getValueStrings(kTestIndex, strings);
    EXPECT_EQ(strings, c.expected);
  }
}

TEST(ParamText, ParseValueByType) {
  struct parseCase {
    const char* what;
    int32_t type;
    float minimum, maximum;
    bool synced;
    const char* text;
    // parseValue both reads and writes its value argument; this is what it holds before the call.
    float before;
    // Whether the text counted as a setting. This is separate from the value changing: "abc" with
    // 1000 before returns false and still leaves 150.
    bool read;
    float after;
  };
  // Only the first ten characters of a number are read, so "12345678901234" gives 1234567890. A
  // number too large for a float, such as "1e99", is still a number and clamps to the maximum,
  // whereas the words for infinity and NaN are refused. Telling them apart needs the text, because
  // "1e99" and "inf" can both end up as an infinite float.
  const parseCase cases[] = {
      {"number", pm::kParamLinear, 4, 150, false, "42.5", 77, true, 42.5f},
      {"leading blanks", pm::kParamLinear, 4, 150, false, "   42.5", 77, true, 42.5f},
      {"clamped to max", pm::kParamLinear, 4, 150, false, "200", 77, true, 150.0f},
      {"clamped to min", pm::kParamLinear, 4, 150, false, "-3", 77, true, 4.0f},
      {"ten characters at most", pm::kParamDecimal, 0, 1e12f, false, "12345678901234", 0, true, 1234567890.0f},
      {"letters", pm::kParamLinear, 4, 150, false, "abc", 77, false, 77.0f},
      {"letters, old value clamped", pm::kParamLinear, 4, 150, false, "abc", 1000, false, 150.0f},
      {"empty", pm::kParamLinear, 4, 150, false, "", 77, false, 77.0f},
      {"switch reads nothing", pm::kParamSwitch, 0, 1, false, "1", 0, false, 0.0f},
      {"division", pm::kParamTempoDivision, 0, 14, false, "1/8 T", 0, true, 3.0f},
      {"division dotted", pm::kParamTempoDivision, 0, 14, false, "1/4 .", 0, true, 10.0f},
      {"division unknown", pm::kParamTempoDivision, 0, 14, false, "1/64", 5, false, 5.0f},
      {"synced time", pm::kParamSyncTime, 0, 1000, true, "1/8.", 0, true, 7.0f},
      {"free time", pm::kParamSyncTime, 0, 1000, false, "250", 0, true, 250.0f},
      {"synced rate stores the division", pm::kParamSyncRate, 0.1f, 10, true, "1/4", 1, true, 8.0f},
      {"synced rate unknown", pm::kParamSyncRate, 0.1f, 10, true, "fast", 1, false, 1.0f},
      {"free rate", pm::kParamSyncRate, 0.1f, 10, false, "2.5", 1, true, 2.5f},
      {"null text", pm::kParamLinear, 4, 150, false, nullptr, 77, false, 77.0f},
      {"not a number is no setting", pm::kParamLinear, 4, 150, false, "nan", 77, false, 77.0f},
      {"nor is a signed one", pm::kParamDecimal, 4, 150, false, "-NAN", 77, false, 77.0f},
      {"nor is one with a payload", pm::kParamDecimal, 4, 150, false, "nan(12)", 77, false, 77.0f},
      {"infinity is no setting", pm::kParamLinear, 4, 150, false, "inf", 77, false, 77.0f},
      {"nor is minus infinity", pm::kParamLinear, 4, 150, false, " -infinity", 77, false, 77.0f},
      {"nor a free rate's", pm::kParamSyncRate, 0.1f, 10, false, "INF", 1, false, 1.0f},
      {"a number too big for a float is one", pm::kParamLinear, 4, 150, false, "1e99", 77, true, 150.0f},
      {"and too small below the range", pm::kParamLinear, 4, 150, false, "-1e99", 77, true, 4.0f},
      {"synced time keeps a division below the ms range", pm::kParamSyncTime, 10, 1000, true, "1/32", 50, true, 0.0f},
      {"synced rate keeps a division above the Hz range", pm::kParamSyncRate, 0.1f, 10, true, "1/1", 1, true, 14.0f},
      {"synced, unknown name, value left alone", pm::kParamSyncTime, 10, 1000, true, "fast", 3, false, 3.0f},
      {"synced norm time reads a name", pm::kParamSyncTimeNorm, 0, 1, true, "1/32", 0.9f, true, 0.5f / 15.0f},
      {"synced norm time reads a number", pm::kParamSyncTimeNorm, 0, 1, true, "0.5", 0.9f, true, 0.5f},
      {"synced norm rate reads a number", pm::kParamSyncRateNorm, 0, 1, true, "0.25", 0.9f, true, 0.25f},
      {"synced norm rate, a number clamped", pm::kParamSyncRateNorm, 0, 1, true, "7", 0.9f, true, 1.0f},
      {"synced norm rate, neither", pm::kParamSyncRateNorm, 0, 1, true, "fast", 0.5f, false, 0.5f},
      {"synced rate still reads names only", pm::kParamSyncRate, 0.1f, 10, true, "2", 1, false, 1.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A synced time or rate yields a division number, which must not be clamped to the ms or Hz
    // range: "1/32" gives 0 although the minimum is 10. On unknown text the value also stays as it
    // was, without clamping. A synced normalised time turns "1/32" into 0.5 / 15, the middle of
    // that division's span, so rounding cannot tip it into a neighbour.
    singleParam p(c.type, c.minimum, c.maximum, c.synced);
    const float stored = p.registry.getReal(kTestIndex);
    float value = c.before;
    EXPECT_EQ(p.registry.parseValue(kTestIndex, c.text, value), c.read);
    EXPECT_EQ(value, c.after);
    EXPECT_EQ(p.registry.getReal(kTestIndex), stored) << "parsing changes no registry value";
  }
}

// The tempo-synced kinds show the division their processing value uses, and the text they show
// parses back to the same text and the same processing value, at every position a host may send.
TEST(ParamText, SyncedDivisionsShowWhatTheyProcessAndRoundTrip) {
  struct syncedKind {
    const char* what;
    int32_t type;
    bool rate;  // the processing value is cycles per beat, else beats
  };
  const syncedKind kinds[] = {
      {"time", pm::kParamSyncTime, false},
      {"rate", pm::kParamSyncRate, true},
      {"normalised time", pm::kParamSyncTimeNorm, false},
      {"normalised rate", pm::kParamSyncRateNorm, true},
  };
  // Every division boundary and the middles between them, both ends included.
  std::vector<float> positions;
  // Even steps give the boundaries between divisions and odd steps the middles. The count runs
  // past the step that reaches exactly 1, and fmin holds those extra positions at 1.
  for (int32_t step = 0; step <= 2 * kDivisionCount; ++step)
    positions.push_back(std::fmin(1.0f, static_cast<float>(step) / (2 * (kDivisionCount - 1))));
  for (const auto& kind : kinds) {
    SCOPED_TRACE(kind.what);
    std::vector<bool> seen(kDivisionCount, false);
    for (float x : positions) {
      SCOPED_TRACE(x);
      // Each position gets a new registry, so nothing carries over. The range starts at 10, above
      // the lowest division numbers, so clamping a division to the range would show up here.
      singleParam p(kind.type, 10, 1000, true);
      cw_paramManager& r = p.registry;
      r.setNormalized(kTestIndex, x);
      textBuffer shown;
      r.getDisplay(kTestIndex, shown.bytes, 8);
      int32_t division = -1;
      // Searching from the top down without stopping leaves the lowest matching index, which
      // settles the choice if two entries share a name.
      for (int32_t d = kDivisionCount - 1; d >= 0; --d)
        if (shown.text() == divisionNames[d]) division = d;
      ASSERT_GE(division, 0) << shown.text();
      const float beats = divisionBeats[division];
      const float processed = r.getProcessValue(kTestIndex);
      // A rate is the reciprocal of the length in beats: a division of 0.125 beats runs at 8
      // cycles per beat. Exact equality is asked for because both sides come from the same table
      // entry.
      EXPECT_EQ(processed, kind.rate ? 1.0f / beats : beats) << shown.text();
      // Marked by length and not by index, since the search above reports only the first of
      // several entries with equal names.
      for (int32_t d = 0; d < kDivisionCount; ++d) seen[d] = seen[d] || divisionBeats[d] == beats;

      float value = -1.0f;
      ASSERT_TRUE(r.parseValue(kTestIndex, shown.bytes, value)) << shown.text();
      // parseValue does not store anything, so the parsed value has to be set before the display
      // is read again. If it landed on a neighbouring division, the text or the processing value
      // would change.
      r.setReal(kTestIndex, value);
      textBuffer again;
      r.getDisplay(kTestIndex, again.bytes, 8);
      EXPECT_EQ(again.text(), shown.text());
      EXPECT_EQ(r.getProcessValue(kTestIndex), processed);
    }
    // Checked after all positions, so that a division no position can reach is noticed for each
    // kind.
    for (int32_t d = 0; d < kDivisionCount; ++d) EXPECT_TRUE(seen[d]) << "division " << d;
  }
}

// A NaN from the host is the lowest setting, division 0 (a thirty-second), in the text and the
// processing value alike, whichever synced kind holds it.
TEST(ParamText, SyncedKindsAtNaNShowAndProcessTheLowestDivision) {
  struct syncedKind {
    const char* what;
    int32_t type;
    float processed;  // division 0: 0.125 beats, or 8 cycles per beat for a rate
  };
  const syncedKind kinds[] = {
      {"time", pm::kParamSyncTime, 0.125f},
      {"rate", pm::kParamSyncRate, 8.0f},
      {"normalised time", pm::kParamSyncTimeNorm, 0.125f},
      {"normalised rate", pm::kParamSyncRateNorm, 8.0f},
  };
  for (const auto& kind : kinds) {
    SCOPED_TRACE(kind.what);
    singleParam p(kind.type, 10, 1000, true);
    cw_paramManager& r = p.registry;
    // For the normalised rate this differs from treating NaN as position 0, which would show
    // "1/1". The NaN has to be caught as division 0 itself, giving "1/32" and 1 / 0.125 = 8.
    r.setNormalized(kTestIndex, std::numeric_limits<float>::quiet_NaN());
    textBuffer shown;
    r.getDisplay(kTestIndex, shown.bytes, 8);
    EXPECT_EQ(shown.text(), divisionNames[0]);
    EXPECT_EQ(r.getProcessValue(kTestIndex), kind.processed);
  }
}

TEST(ParamText, ParseTempoDivision) {
  struct divisionCase {
    const char* text;
    bool recognised;
    int32_t division;
  };
  // Blanks in front of the name or before its suffix are skipped, and the suffix T must be a
  // capital. Trailing text matters only near the name: "zzz" in "1/4   zzz" begins after six
  // characters and is ignored, while the x in "1/16.x" and "1/4T x" is the sixth character and
  // spoils the match.
  const divisionCase cases[] = {
      {"1/8 T", true, 3},   {"1/8T", true, 3},    {"1/4 .", true, 10}, {"1/16.", true, 4},
      {" 1/4", true, 8},    {"1/32", true, 0},    {"1/1", true, 14},   {"1/1  ", true, 14},
      {"1/4   zzz", true, 8}, {"1/64", false, -1}, {"1/8t", false, -1}, {"", false, -1},
      {"1/16.x", false, -1}, {"1/4T x", false, -1},
  };
  cw_paramManager r;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Starts at a number no division has, so the refused rows also prove that the output is left
    // untouched on failure.
    int32_t division = -1;
    EXPECT_EQ(r.parseTempoDivision(c.text, division), c.recognised);
    EXPECT_EQ(division, c.division);
  }
}

TEST(ParamText, FormatTime) {
  struct timeCase {
    float ms;
    int32_t maxLength;
    const char* expected;
  };
  // Below 1000 the text is whole milliseconds, at least three characters wide; above it the value
  // is divided by 1000 and shown as seconds, so 1500 reads "1.500", or "1.5" where only three
  // characters fit. That division is why 1e38 prints with exponent 35, while -1e38 lies below
  // 1000, stays in milliseconds and keeps 38.
  const timeCase cases[] = {
      {250.0f, 8, "250"},    {1500.0f, 8, "1.500"}, {5.0f, 8, "  5"},      {999.4f, 8, "999"},
      {1500.0f, 3, "1.5"},   {0.5f, 8, "  0"},      {1e38f, 8, "1.000e35"}, {-1e38f, 8, "-1.00e38"},
  };
  cw_paramManager r;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ms);
    textBuffer b;
    r.formatTime(b.bytes, c.ms, c.maxLength);
    EXPECT_EQ(b.text(), c.expected);
    EXPECT_EQ(b.bytes[c.maxLength + 1], kUntouched);
  }
}

}  // namespace
