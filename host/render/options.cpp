/*
 * Turns the command line into an Options value in one pass over the words, then a closing check of
 * which file names were given. Each option is judged as it is met, so the first bad one stops the
 * run with a Failure before a plug-in or audio file is opened. Whatever does not look like an
 * option is collected and given its role after the loop, which is why names and options may be
 * mixed in any order. The number and extension helpers also serve the code that applies settings
 * and picks a preset's form.
 */
#include "host/render/options.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "host/render/failure.h"
#include "plugin/pluginInfo.h"

namespace {
// The defaults and limits in this text are typed by hand: 512, 44100 and 60 s repeat
// kDefaultBlock, kDefaultRate and kMaxTailSeconds, so a change to one of those must be made here
// too.
const char* const kUsage =
    "usage: brickhut-render [options] INPUT OUTPUT\n"
    "       brickhut-render [options] --demo OUTPUT\n"
    "Renders INPUT (or, with --demo, the built-in demo) through the plug-in into OUTPUT, whose\n"
    "extension gives the format: .wav (32-bit float unless --bits), .flac (24-bit), .aif/.aiff\n"
    "(24-bit) or .ogg (Vorbis). One file name alone is not enough: nothing is written then.\n"
    "  --demo OUTPUT       render the built-in demo (plucked notes and clicks) into OUTPUT\n"
    "  --plugin PATH       the plug-in binary (default: BrickhutReverb.so next to this tool,\n"
    "                      then in ../lib/vst, then in ~/.vst)\n"
    "  --program N|NAME    factory program by number (0-4) or name\n"
    "  --set NAME=VALUE    a parameter by its short or long name (repeatable): a slider takes a\n"
    "                      number from 0 to 1 (Delay=0.51 is 5.1 on the box), a switch its\n"
    "                      words (Input=Line, Power=Off) or 0 or 1\n"
    "  --tail SECONDS      render this long after the input ends (default: until the echo has\n"
    "                      died away, at most 60 s)\n"
    "  --bits 16|24|32|float  sample format of a .wav, .flac or .aif output\n"
    "  --type wav|flac|aiff|ogg  the output's format whatever its name; needed for - (standard\n"
    "                      output). An INPUT of - is read from standard input\n"
    "  --stereo            a mono input gives a stereo output (by default mono in, mono out:\n"
    "                      the effect runs as on a mono track)\n"
    "  --no-dither         16-bit outputs without the triangular dither they get by default\n"
    "  --rate HZ           sample rate of the demo (default 44100)\n"
    "  --block N           block size (default 512)\n"
    "  --preset FILE       load a preset file: .fxp (one program, into the program --program\n"
    "                      names, else the current one) or .fxb (the bank; --program picks\n"
    "                      one of its programs)\n"
    "  --save-preset FILE  after rendering, save .fxp (the current program) or .fxb (the bank);\n"
    "                      without INPUT and OUTPUT, save the state the other options choose\n"
    "                      and render nothing\n"
    "  --chunk FILE        load a raw saved state (bank or program, told by its size; with\n"
    "                      --preset, one of the two is a bank and the other a program)\n"
    "  --save-chunk FILE   save the raw bank after rendering (or, like --save-preset, without\n"
    "                      rendering)\n"
    "  --list              print the plug-in's programs (the current one marked), and its\n"
    "                      parameters as the options above leave them, each as the box shows\n"
    "                      it and as --set takes it; render nothing\n"
    "  -h, --help          print this and exit\n"
    "  --version           print the version and exit\n"
    "An option's value may follow it as the next word or after '=' (--tail=2); a word after --\n"
    "is a file name even when it starts with '-'.\n";
}  // namespace

// Fractions pass: callers that need an integer test for it themselves. out is overwritten even
// when the answer is false, so it must not be used then.
bool parseNumber(const std::string& text, double& out) {
  char* end = nullptr;
  out = std::strtod(text.c_str(), &end);
  // strtod stops at the first character it cannot use, so "12x" leaves end on the x and is
  // refused. Empty text would leave end on the terminator and look fully read, hence its own test.
  // "inf", "nan" and an overflowing "1e999" fail isfinite.
  return !text.empty() && end && *end == 0 && std::isfinite(out);
}

std::string lowerExtension(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  const std::size_t dot = path.find_last_of('.');
  // A dot before the last slash belongs to a folder: "v1.2/mix" has no extension, while
  // "v1.2/mix.WAV" gives "wav".
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  std::string ext = path.substr(dot + 1);
  // tolower is undefined for negative values, which a plain char can hold for bytes outside ASCII.
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext;
}

Options parseOptions(int argc, char** argv) {
  Options o;
  std::vector<std::string> positional;
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    const std::string word = argv[i];
    // As in GNU tools: "--" ends the options, and "-" alone is a name.
    if (optionsEnded || word.size() < 2 || word[0] != '-') {
      positional.push_back(word);
      continue;
    }
    if (word == "--") {
      optionsEnded = true;
      continue;
    }
    // --name=value is --name value.
    const std::size_t eq = word.compare(0, 2, "--") == 0 ? word.find('=') : std::string::npos;
    // Without '=' eq is npos and substr takes the whole word. Single-dash words are not split, so
    // "-h=1" stays whole and ends as an unknown option.
    const std::string arg = word.substr(0, eq);
    std::optional<std::string> attached;
    if (eq != std::string::npos) attached = word.substr(eq + 1);
    // Taking the next word moves the loop's own i, so that word is not parsed again. It is taken
    // even when it starts with '-': "--tail -1" reaches the range check rather than being read as
    // an option.
    auto value = [&]() -> std::string {
      if (attached) return *std::exchange(attached, std::nullopt);
      if (i + 1 >= argc) throw Failure{"option " + arg + " needs a value"};
      return argv[++i];
    };
    // Called by the switches before they act, so "--list=no" is an error instead of turning the
    // list on.
    auto noValue = [&] {
      if (attached) throw Failure{"option " + arg + " takes no value"};
    };
    double number = 0;
    if (arg == "--help" || arg == "-h") {
      noValue();
      std::fputs(kUsage, stdout);
      std::exit(0);
    } else if (arg == "--version") {
      noValue();
      std::printf("brickhut-render (%s) %s\n", pluginInfo::kProductString, pluginInfo::kVersionText);
      std::exit(0);
    } else if (arg == "--demo") {
      o.output = value();
      o.demo = true;
    } else if (arg == "--plugin") {
      o.plugin = value();
    } else if (arg == "--program") {
      o.program = value();
    } else if (arg == "--set") {
      const std::string s = value();
      // Both splits use the first '=': "--set=Delay=0.51" gives the option "--set" and the value
      // "Delay=0.51", which parts here into "Delay" and "0.51". An empty value is let through, an
      // empty name is not.
      const auto eq = s.find('=');
      if (eq == std::string::npos || eq == 0)
        throw Failure{"--set wants NAME=VALUE, not '" + s + "'"};
      // Order is kept and repeats are not merged. The settings are applied one after another, so
      // the later of two for the same parameter wins.
      o.sets.emplace_back(s.substr(0, eq), s.substr(eq + 1));
    } else if (arg == "--rate") {
      if (!parseNumber(value(), number) || !(number >= 1000 && number <= 768000))
        throw Failure{"--rate wants a sample rate from 1000 to 768000 Hz"};
      o.rate = number;
    } else if (arg == "--tail") {
      if (!parseNumber(value(), number) || number < 0 || number > 3600)
        throw Failure{"--tail wants a number of seconds from 0 to 3600"};
      o.tail = number;
    } else if (arg == "--bits") {
      o.bits = value();
      if (o.bits != "16" && o.bits != "24" && o.bits != "32" && o.bits != "float")
        throw Failure{"--bits wants 16, 24, 32 or float, not '" + o.bits + "'"};
    } else if (arg == "--block") {
      // The range is tested before the cast, because converting a double that does not fit an int
      // is undefined. 512.5 becomes 512, differs from itself and is refused; "5e2" passes as 500.
      if (!parseNumber(value(), number) || number < 1 || number > 65536 || number != static_cast<int>(number))
        throw Failure{"--block wants a whole number from 1 to 65536"};
      o.block = static_cast<int>(number);
    } else if (arg == "--chunk") {
      o.chunk = value();
    } else if (arg == "--save-chunk") {
      o.saveChunk = value();
    } else if (arg == "--preset") {
      o.preset = value();
    } else if (arg == "--save-preset") {
      o.savePreset = value();
      // The extension later chooses between bank and program, with anything but "fxb" taken as a
      // program, so another ending is stopped here.
      if (const std::string ext = lowerExtension(*o.savePreset); ext != "fxp" && ext != "fxb")
        throw Failure{"--save-preset wants a name ending in .fxp (the current program) or .fxb (the bank)"};
    } else if (arg == "--list") {
      noValue();
      o.list = true;
    } else if (arg == "--type") {
      o.type = value();
    } else if (arg == "--stereo") {
      noValue();
      o.stereo = true;
    } else if (arg == "--no-dither") {
      noValue();
      o.dither = false;
    } else if (arg.size() > 1 && arg[0] == '-') {
      throw Failure{"unknown option " + arg + " (see --help)"};
    } else {
      positional.push_back(arg);
    }
  }
  // A lone name is never taken for the output: it may be the recording the user meant to render.
  if (o.demo) {
    if (!positional.empty()) throw Failure{"--demo renders the built-in demo: give it no input file (see --help)"};
    // Returns ahead of the --rate refusal below, since the demo may choose its rate. input stays
    // empty, which makes the renderer synthesise the demo.
    return o;
  }
  // output is left empty here, and that is what sends the run down its path without rendering.
  if (positional.empty() && (o.list || o.savePreset || o.saveChunk)) return o;  // nothing to render
  if (positional.empty()) throw Failure{"give an output file: INPUT OUTPUT, or --demo OUTPUT (see --help)"};
  if (positional.size() == 1)
    throw Failure{"give an output file after " + positional[0] + " (INPUT OUTPUT), or --demo OUTPUT for the "
                  "built-in demo; nothing was written"};
  if (positional.size() > 2) throw Failure{"give one input and one output file (see --help)"};
  o.input = positional[0];
  o.output = positional[1];
  if (o.rate) throw Failure{"--rate is for the built-in demo; an input file renders at its own rate"};
  return o;
}
