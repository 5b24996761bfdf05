// The editor's display scales as a user sees them: the three bitmap sets, where a 1x rectangle
// lands in each (corner and size each rounded half up, so equal controls stay equal), and which
// resources hold each set's pictures.
#pragma once

#include <stdlib.h>

#include <cmath>
#include <string>

struct displayScale {
  float factor;
  const char* name;     // for test names
  int firstResource;    // the set's panel; the other seven follow it
};

constexpr displayScale kDisplayScales[] = {{1.0f, "x1", 10000}, {1.5f, "x1_5", 15000}, {2.0f, "x2", 20000}};

inline int atScale(int length, float factor) { return static_cast<int>(std::floor(length * factor + 0.5)); }

// A resource id of the 1x set (10000..10007) in the set of this scale.
inline int resourceAtScale(int resourceAt1x, const displayScale& scale) {
  return resourceAt1x - 10000 + scale.firstResource;
}

// Sets (or, for null, removes) BRICKHUT_SCALE for the life of the object.
class ScaleEnvironment {
 public:
  explicit ScaleEnvironment(const char* value) {
    if (const char* old = getenv(kName)) saved = old, hadValue = true;
    set(value);
  }
  ~ScaleEnvironment() { set(hadValue ? saved.c_str() : nullptr); }

 private:
  static void set(const char* value) {
#ifdef _WIN32
    _putenv_s(kName, value ? value : "");
#else
    if (value) {
      setenv(kName, value, 1);
    } else {
      unsetenv(kName);
    }
#endif
  }

  static constexpr const char* kName = "BRICKHUT_SCALE";
  std::string saved;
  bool hadValue = false;
};

