// gtest names for the rows of a case table: a row's name with every character a test name may not
// hold (anything but a letter or a digit) as '_'.
#pragma once

#include <cctype>
#include <string>

inline std::string caseName(std::string name) {
  for (char& ch : name)
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return name;
}

// INSTANTIATE_TEST_SUITE_P's name generator for a table whose rows have a name.
struct byCaseName {
  template <class Info>
  std::string operator()(const Info& info) const {
    return caseName(info.param.name);
  }
};
