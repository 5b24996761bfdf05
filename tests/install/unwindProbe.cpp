// A module linked the way the Linux plug-in binaries are (libstdc++ and libgcc inside, the newer
// glibc symbols answered by the module itself), whose only job is to throw and catch: the plug-in
// catches out-of-memory this way, and a broken unwinder would end the host instead.
#include <stdexcept>
#include <string>

extern "C" __attribute__((visibility("default"))) int probeThrowAndCatch(int value) {
  try {
    throw std::runtime_error(std::to_string(value));
  } catch (const std::exception& e) {
    return std::stoi(e.what());
  }
}
