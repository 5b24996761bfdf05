// What the C++ runtime linked into a Linux plug-in binary keeps, given back when the binary
// unloads. The runtime takes its emergency exception pool (the memory it throws from when malloc
// fails, 72,704 bytes here) from malloc as the binary loads, and never frees it: a shared runtime
// lives as long as the process, but ours goes with each unload, and a host that loads and unloads
// the binary in its own process (every scan) lost the pool every time. Only the binaries with the
// runtime linked in take this file: a shared runtime's pool is the whole process's.
#include <cstddef>  // names the C++ runtime (__GLIBCXX__)

#if defined(__linux__) && defined(__GLIBCXX__)

namespace __gnu_cxx {
// The runtime's own release of what it keeps (memory checkers call it at exit).
void __freeres() noexcept;
}  // namespace __gnu_cxx

namespace {
struct linkedRuntimeRelease {
  ~linkedRuntimeRelease() { __gnu_cxx::__freeres(); }
};
// Built before every other static object of the binary, so destroyed after all of them, at the
// unload: no destructor of ours can still throw into a pool that is gone.
__attribute__((init_priority(101))) linkedRuntimeRelease releaseAtUnload;
}  // namespace

#endif
