// Lets the Linux plug-in load on glibc 2.28 and later although it is built against a newer one, with
// libstdc++ and libgcc linked in. Each definition here takes the place of a glibc symbol that only a
// newer glibc has (or has in a newer version); the linker binds the plug-in's own references to
// these, and the version script keeps them out of the exported table, so the host's process never
// sees them. The build links with --wrap for the symbols that keep an older version to call.
#if defined(__linux__) && defined(__x86_64__)
#include <dlfcn.h>
#include <errno.h>
#include <link.h>
#include <pthread.h>
#include <unistd.h>

#include <cstdint>

// An older version of a glibc function, bound by name@version so the newer default is not used.
#define BH_OLD_GLIBC(local, name) __asm__(".symver " #local "," #name "@GLIBC_2.2.5")

extern "C" {

// libstdc++ (2.32+) reads this to skip atomic reference counts in a single-threaded process. A
// plug-in always lives in a host's threads: "not single-threaded", so the counts stay atomic.
char __libc_single_threaded = 0;

// libstdc++'s random_device (2.36+) draws from arc4random; getentropy (2.25) gives the same bytes.
std::uint32_t arc4random() {
  std::uint32_t value = 0;
  if (getentropy(&value, sizeof value) != 0) value = static_cast<std::uint32_t>(getpid()) * 2654435761u;
  return value;
}

// The unwinder (2.35+) asks which loaded object holds a code address, for its exception tables.
// Older unwinders walked the program headers; so does this.
struct FindRequest {
  std::uintptr_t pc;
  dl_find_object* result;
  bool found;
};
static int findInObject(dl_phdr_info* info, std::size_t, void* data) {
  auto* request = static_cast<FindRequest*>(data);
  std::uintptr_t start = UINTPTR_MAX, end = 0;
  bool holds = false;
  const void* ehFrame = nullptr;
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& segment = info->dlpi_phdr[i];
    const std::uintptr_t from = info->dlpi_addr + segment.p_vaddr;
    if (segment.p_type == PT_LOAD) {
      if (from < start) start = from;
      if (from + segment.p_memsz > end) end = from + segment.p_memsz;
      if (request->pc >= from && request->pc < from + segment.p_memsz) holds = true;
    } else if (segment.p_type == PT_GNU_EH_FRAME) {
      ehFrame = reinterpret_cast<const void*>(from);
    }
  }
  if (!holds) return 0;
  *request->result = dl_find_object{};
  request->result->dlfo_map_start = reinterpret_cast<void*>(start);
  request->result->dlfo_map_end = reinterpret_cast<void*>(end);
  request->result->dlfo_eh_frame = const_cast<void*>(ehFrame);
  request->found = true;
  return 1;
}
int _dl_find_object(void* pc, dl_find_object* result) {
  FindRequest request{reinterpret_cast<std::uintptr_t>(pc), result, false};
  dl_iterate_phdr(findInObject, &request);
  return request.found ? 0 : -1;
}

// The math functions' 2.29 versions; the older ones compute the same results.
double bh_old_exp(double);
double bh_old_log(double);
double bh_old_pow(double, double);
BH_OLD_GLIBC(bh_old_exp, exp);
BH_OLD_GLIBC(bh_old_log, log);
BH_OLD_GLIBC(bh_old_pow, pow);
double __wrap_exp(double x) { return bh_old_exp(x); }
double __wrap_log(double x) { return bh_old_log(x); }
double __wrap_pow(double x, double y) { return bh_old_pow(x, y); }

// The unwinder's thread hooks moved into libc in 2.34; before, they lived in libpthread, which a
// process without threads may not have loaded (then it has one thread and a plain flag will do).
int bh_old_pthread_once(pthread_once_t*, void (*)()) __attribute__((weak));
int bh_old_pthread_key_create(pthread_key_t*, void (*)(void*)) __attribute__((weak));
BH_OLD_GLIBC(bh_old_pthread_once, pthread_once);
BH_OLD_GLIBC(bh_old_pthread_key_create, __pthread_key_create);
int __wrap_pthread_once(pthread_once_t* once, void (*routine)()) {
  if (bh_old_pthread_once) return bh_old_pthread_once(once, routine);
  if (*once == PTHREAD_ONCE_INIT) {
    *once = 1;
    routine();
  }
  return 0;
}
int __wrap___pthread_key_create(pthread_key_t* key, void (*destructor)(void*)) {
  return bh_old_pthread_key_create ? bh_old_pthread_key_create(key, destructor) : ENOSYS;
}

}  // extern "C"
#endif
