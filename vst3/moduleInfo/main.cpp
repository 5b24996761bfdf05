// brickhut-vst3-moduleinfo FILE: writes the bundle's Contents/Resources/moduleinfo.json from the
// same facts the factory answers, so that hosts which read it learn the class without loading the
// binary. Runs on the build machine for every target.
#include <cstdio>
#include <string>

#include "vst3/vst3Facts.h"

namespace {
// Makes a JSON string: a"b becomes "a\"b". Only quotes and backslashes are escaped, so the text
// must hold no line breaks or other control characters.
std::string quoted(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

// The text form of an id: the four words in upper-case hex, on every platform.
std::string idText(const std::uint32_t (&words)[4]) {
  std::string out;
  // Eight digits and the terminator. The zero padding keeps every word at full width, 0x1A giving
  // 0000001A, so the id is 32 digits long.
  char word[9];
  for (std::uint32_t w : words) {
    std::snprintf(word, sizeof word, "%08X", static_cast<unsigned>(w));
    out += word;
  }
  return out;
}

// "Fx|Delay" as ["Fx", "Delay"].
std::string subCategoryList(const std::string& categories) {
  std::string out = "[";
  std::size_t from = 0;
  // The test is <= so that an empty text still gives one empty entry, and so does the end of a
  // text after a final bar. For "Fx|Delay" the rounds take positions 0 to 2 and 3 to 8.
  while (from <= categories.size()) {
    const std::size_t bar = categories.find('|', from);
    const std::size_t to = bar == std::string::npos ? categories.size() : bar;
    if (from > 0) out += ", ";
    out += quoted(categories.substr(from, to - from));
    if (bar == std::string::npos) break;
    from = bar + 1;
  }
  return out + "]";
}

std::string moduleInfo() {
  using namespace vst3Facts;
  const std::string version = quoted(pluginInfo::kVersionText);
  const std::string vendor = quoted(pluginInfo::kVendorString);
  // Values placed without quoted() must already be valid JSON, as the category list and the class
  // flags number are.
  return std::string("{\n") +
         "  \"Name\": " + quoted(kModuleName) + ",\n"
         "  \"Version\": " + version + ",\n"
         "  \"Factory Info\": {\n"
         "    \"Vendor\": " + vendor + ",\n"
         "    \"URL\": " + quoted(kVendorUrl) + ",\n"
         "    \"E-Mail\": " + quoted(kVendorEmail) + ",\n"
         "    \"Flags\": {\n"
         "      \"Unicode\": true,\n"
         "      \"Classes Discardable\": false,\n"
         "      \"Component Non Discardable\": false\n"
         "    }\n"
         "  },\n"
         "  \"Classes\": [\n"
         "    {\n"
         "      \"CID\": " + quoted(idText(kClassIdWords)) + ",\n"
         "      \"Category\": " + quoted(kCategory) + ",\n"
         "      \"Name\": " + quoted(pluginInfo::kEffectName) + ",\n"
         "      \"Vendor\": " + vendor + ",\n"
         "      \"Version\": " + version + ",\n"
         "      \"SDKVersion\": " + quoted(kSdkVersion) + ",\n"
         "      \"Sub Categories\": " + subCategoryList(kSubCategories) + ",\n"
         "      \"Class Flags\": " + std::to_string(kClassFlags) + ",\n"
         "      \"Cardinality\": 2147483647\n"
         "    }\n"
         "  ]\n"
         "}\n";
}
}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: brickhut-vst3-moduleinfo FILE\n");
    return 2;
  }
  // Binary mode keeps the line ends as written, so Windows produces the same bytes.
  std::FILE* file = std::fopen(argv[1], "wb");
  if (!file) {
    std::perror(argv[1]);
    return 1;
  }
  const std::string text = moduleInfo();
  const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  // fclose stands first so that the file is closed even after a short write. Its result counts
  // because buffered data may fail to reach the disk only then.
  return std::fclose(file) == 0 && written ? 0 : 1;
}
