// Generic parameter registry: every parameter's range, default, type code and texts, and its
// current setting both as the host's normalised value and as the real value in its own units.
//
// Every operation is virtual and the registry calls its own operations through the object, so a
// subclass that replaces one step changes every path that uses it.
//
// Threads: parameters are registered once (construction, one thread). After that no entry is
// added or removed; only values, sync flags and randomizable flags change, and those are
// atomics, so the value, conversion and text operations may be called from any thread at once
// (audio, GUI, host) without a lock. Writes to an index that was never registered are ignored
// rather than creating entries. The value paths (get/set, conversions, processing values,
// getDisplay/formatValue) allocate nothing. Snapshot operations allocate and must not run
// concurrently with each other.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "params/paramCurve.h"
#include "params/paramRandom.h"
#include "params/paramTables.h"

class cw_paramManager {
 public:
  // Type codes. Codes outside kParamLinear..kParamNote behave as kParamLinear.
  static constexpr int32_t kParamLinear = 0;
  static constexpr int32_t kParamSwitch = 1;
  static constexpr int32_t kParamPercent = 2;
  static constexpr int32_t kParamDecimal = 3;
  static constexpr int32_t kParamExponential = 4;
  static constexpr int32_t kParamDecibel = 5;
  static constexpr int32_t kParamInteger = 6;
  static constexpr int32_t kParamTempoDivision = 7;
  static constexpr int32_t kParamSyncTime = 8;
  static constexpr int32_t kParamSyncRate = 9;
  static constexpr int32_t kParamSyncTimeNorm = 10;
  static constexpr int32_t kParamSyncRateNorm = 11;
  static constexpr int32_t kParamNote = 12;

  // Size of the text formatValue writes for formatNormalized and getNormalizedText.
  static constexpr int32_t kShortTextLength = 8;

  // A snapshot: (parameter index, normalised value) pairs in ascending index order.
  using snapshot = std::vector<std::pair<int32_t, float>>;
  using snapshotList = std::vector<snapshot>;

  // Holds a list of snapshots for callers that want to keep a set apart from the registry.
  class paramMemento {
   public:
    paramMemento() = default;
    virtual ~paramMemento() = default;
    snapshotList snapshots;
  };

  cw_paramManager() = default;
  cw_paramManager(const cw_paramManager&) = delete;
  cw_paramManager& operator=(const cw_paramManager&) = delete;

  // Releases everything the registry holds. Owner's thread, when nobody else calls in.
  virtual ~cw_paramManager();

  // Registers (or re-registers) a parameter; the value starts at the default. Construction
  // only: allocates and changes the maps, so never concurrently with any other call.
  // An exponential range (types 4, and 9 and 11 while free) needs ends of one sign, neither of
  // them zero; any other range is taken as linear, both ways and in its curve.
  virtual void addParam(int32_t index, const char* name, const char* shortName, const char* unit,
                        float minimum, float maximum, float defaultValue, int32_t type);

  // Value access. Any thread, allocation-free. Reads of an unregistered index answer 0; writes
  // to one are ignored.
  virtual float getNormalized(int32_t index);
  // Stores x unclamped and derives the real value from it.
  virtual void setNormalized(int32_t index, float value);
  virtual float getReal(int32_t index);
  // Stores r unclamped and derives the normalised value (clamped to [0, 1]).
  virtual void setReal(int32_t index, float value);

  // One step up or down in real units (wrapping or stopping at the ends by type). Any thread.
  virtual void stepUp(int32_t index);
  virtual void stepDown(int32_t index);

  // Stores the sync flag as given, nothing else. Any thread.
  virtual void setSyncFlag(int32_t index, int32_t flag);
  // Switches tempo sync of a type 8..11 parameter and re-derives its real value from the
  // unchanged normalised value; other types are left alone. Any thread.
  virtual void setTempoSync(int32_t index, bool on);
  virtual void setRandomizable(int32_t index, bool on);
  virtual bool isRandomizable(int32_t index);
  // Sets a random normalised value (0 or 1 for switches), unless randomizing is off. Any thread.
  virtual void randomize(int32_t index);

  // Value the signal processing uses for the current setting. Any thread, allocation-free.
  virtual float getProcessValue(int32_t index);
  // Processing value at the current normalised value plus offset (clamped to [0, 1]); changes
  // nothing. Any thread, allocation-free.
  virtual float getProcessValueOffset(int32_t index, float offset);

  // Registered attributes; unregistered indices answer 0 / false. Any thread.
  virtual float getDefault(int32_t index);
  virtual float getMin(int32_t index);
  virtual float getMax(int32_t index);
  virtual int32_t getSyncFlag(int32_t index);
  virtual bool isTempoSynced(int32_t index);
  // The type code as registered (even one outside 0..12).
  virtual int32_t getType(int32_t index);
  // Copy of the long name. Any thread; allocates.
  virtual std::string getNameString(int32_t index);

  // Texts. Any thread, allocation-free; a null text is ignored.
  // Short name for maxLength <= 8, else long name; writes maxLength characters (zero padded)
  // and a terminator at text[maxLength].
  virtual void getName(int32_t index, char* text, int32_t maxLength);
  // Unit text by type, written like getName.
  virtual void getLabel(int32_t index, char* text, int32_t maxLength);
  // formatValue of the current real value.
  virtual void getDisplay(int32_t index, char* text, int32_t maxLength);
  // Text of real value v: at most maxLength characters, zero padded, and a terminator at
  // text[maxLength] (text holds maxLength + 1 bytes). A number that does not fit is written in
  // a shorter form of the same magnitude (fewer decimals, then exponent form), never cut; a
  // name that does not fit is marked with '#' characters. Non-numbers read "nan", "inf", "-inf".
  virtual void formatValue(int32_t index, char* text, float value, int32_t maxLength);
  // formatValue of the real value at normalised x with maxLength 8.
  virtual void formatNormalized(int32_t index, char* text, float value);
  // Normalised value as "%f" in at most 8 characters (fewer decimals or exponent form when
  // longer, as formatValue); text holds 9.
  virtual void getNormalizedText(int32_t index, char* text);
  // getDisplay without spaces. Allocates a temporary.
  virtual void getDisplayNoSpaces(int32_t index, char* text, int32_t maxLength);

  // Conversions by type. Any thread, allocation-free.
  // Clamped to [0, 1]; a zero range or an unregistered index gives 0.
  virtual float realToNormalized(int32_t index, float value);
  virtual float normalizedToReal(int32_t index, float value);
  virtual float realToProcessValue(int32_t index, float value);

  // Reads a real value from text into value; answers whether a value was read. Changes no
  // registry value. Any thread. Free parameters: the value is clamped to the range in every
  // case, and "nan" or "inf" are not read (value keeps what it held). Tempo-synced ones read a
  // division name: types 8 and 9 get its number, 10 and 11 a position of that division; their
  // value is never clamped into the free range, and is left alone when no name is recognised.
  virtual bool parseValue(int32_t index, const char* text, float& value);

  // Number of registered parameters. Any thread.
  virtual int32_t getParamCount();
  // getReal or getNormalized, as usesRealHostValue says. Any thread.
  virtual float getHostValue(int32_t index);
  virtual bool usesRealHostValue(int32_t index);
  // "%d" texts of every whole number in the range of a type 6 parameter; other types leave the
  // list alone. Allocates.
  virtual void getValueStrings(int32_t index, std::vector<std::string>& strings);

  // Snapshots: allocate; one thread at a time. Unknown snapshot numbers are ignored.
  virtual int32_t takeSnapshot(const std::set<int32_t>& indices);
  virtual void refreshSnapshot(int32_t number);
  virtual void recallSnapshot(int32_t number);

  // Milliseconds as "%3.0f", or seconds as "%4.3f" from 1000 ms up; at most maxLength
  // characters in the forms formatValue uses, terminator at text[maxLength]. Any thread,
  // allocation-free.
  virtual void formatTime(char* text, float milliseconds, int32_t maxLength);
  // Division name (spaces ignored, first six characters) to its number. Any thread.
  virtual bool parseTempoDivision(const char* text, int32_t& division);

 protected:
  // Type code as it behaves: codes outside 0..12 are kParamLinear.
  static int32_t behaviourOf(int32_t type);
  // Curve lookup of a registered curve; 0 when the index has none.
  float curveAt(int32_t index, float position);

  snapshotList snapshots;
  std::map<int32_t, std::atomic<float>> normalizedValues;
  std::map<int32_t, std::atomic<float>> realValues;
  std::map<int32_t, float> minValues;
  std::map<int32_t, float> maxValues;
  std::map<int32_t, float> defaultValues;
  std::map<int32_t, std::string> names;
  std::map<int32_t, std::string> shortNames;
  std::map<int32_t, std::string> units;
  std::map<int32_t, int32_t> types;
  std::map<int32_t, paramCurve> curves;
  std::map<int32_t, std::atomic<int32_t>> syncFlags;
  std::map<int32_t, std::atomic<bool>> randomizable;
  paramRandom randomGenerator;
};
