// Counting of allocations and locks, for the tests that hold an audio path to the real-time rules.
// This header replaces malloc and its friends, operator new and delete, and the pthread lock
// functions for the whole test program; a plug-in binary loaded with dlopen binds to them like to
// any other global symbol (the program exports its symbols: ENABLE_EXPORTS). Counting is on only on
// the calling thread and only inside watch(). Under AddressSanitizer, which owns the allocator, its
// allocation hooks do the counting. Include it in exactly one file of a test program.
#pragma once

#include <dlfcn.h>
#include <pthread.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define BH_SANITIZED_ALLOCATOR 1
// The sanitizer runtime's hook interface (not every compiler ships its header).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*, size_t),
                                                         void (*)(const volatile void*));
#endif

// The program is built with hidden visibility; these must reach the plug-in.
#define BH_INTERPOSE __attribute__((visibility("default")))

namespace {
thread_local bool watching = false;
std::atomic<long> allocations{0};
std::atomic<long> frees{0};
std::atomic<long> newCalls{0};
std::atomic<long> locks{0};

inline void countAllocation() {
  if (watching) allocations.fetch_add(1, std::memory_order_relaxed);
}
inline void countFree() {
  if (watching) frees.fetch_add(1, std::memory_order_relaxed);
}
inline void countLock() {
  if (watching) locks.fetch_add(1, std::memory_order_relaxed);
}

struct Counts {
  long allocations, frees, news, locks;
};
Counts counts() { return {allocations.load(), frees.load(), newCalls.load(), locks.load()}; }

// Runs f with counting on, answers what it counted.
template <class F>
Counts watch(F&& f) {
  const Counts before = counts();
  watching = true;
  f();
  watching = false;
  const Counts after = counts();
  return {after.allocations - before.allocations, after.frees - before.frees,
          after.news - before.news, after.locks - before.locks};
}
}  // namespace

// ---- the replaced functions -------------------------------------------------------------------

#if defined(BH_SANITIZED_ALLOCATOR)
namespace {
void onMalloc(const volatile void*, size_t) { countAllocation(); }
void onFree(const volatile void*) { countFree(); }
const bool hooksInstalled = __sanitizer_install_malloc_and_free_hooks(onMalloc, onFree) != 0;
}  // namespace
#else
extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void __libc_free(void*);
void* __libc_memalign(size_t, size_t);

BH_INTERPOSE void* malloc(size_t n) {
  countAllocation();
  return __libc_malloc(n);
}
BH_INTERPOSE void* calloc(size_t n, size_t size) {
  countAllocation();
  return __libc_calloc(n, size);
}
BH_INTERPOSE void* realloc(void* p, size_t n) {
  countAllocation();
  return __libc_realloc(p, n);
}
BH_INTERPOSE void free(void* p) {
  if (p) countFree();
  __libc_free(p);
}
BH_INTERPOSE void* memalign(size_t alignment, size_t n) {
  countAllocation();
  return __libc_memalign(alignment, n);
}
BH_INTERPOSE void* aligned_alloc(size_t alignment, size_t n) {
  countAllocation();
  return __libc_memalign(alignment, n);
}
BH_INTERPOSE int posix_memalign(void** out, size_t alignment, size_t n) {
  countAllocation();
  void* p = __libc_memalign(alignment, n);
  if (!p) return ENOMEM;
  *out = p;
  return 0;
}
}

BH_INTERPOSE void* operator new(std::size_t n) {
  if (watching) newCalls.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
BH_INTERPOSE void* operator new[](std::size_t n) { return ::operator new(n); }
BH_INTERPOSE void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  if (watching) newCalls.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(n ? n : 1);
}
BH_INTERPOSE void* operator new[](std::size_t n, const std::nothrow_t& t) noexcept { return ::operator new(n, t); }
BH_INTERPOSE void* operator new(std::size_t n, std::align_val_t a) {
  if (watching) newCalls.fetch_add(1, std::memory_order_relaxed);
  if (void* p = __libc_memalign(static_cast<std::size_t>(a), n ? n : 1)) return p;
  throw std::bad_alloc();
}
BH_INTERPOSE void* operator new[](std::size_t n, std::align_val_t a) { return ::operator new(n, a); }
BH_INTERPOSE void operator delete(void* p) noexcept { std::free(p); }
BH_INTERPOSE void operator delete[](void* p) noexcept { std::free(p); }
BH_INTERPOSE void operator delete(void* p, std::size_t) noexcept { std::free(p); }
BH_INTERPOSE void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
BH_INTERPOSE void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
BH_INTERPOSE void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
BH_INTERPOSE void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
BH_INTERPOSE void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
#endif

#if !defined(__SANITIZE_THREAD__)
// The C library's own lock functions, looked up behind ours once, before main runs.
namespace {
using mutexFn = int (*)(pthread_mutex_t*);
using rwlockFn = int (*)(pthread_rwlock_t*);
mutexFn realMutexLock, realMutexTrylock;
rwlockFn realRwlockRdlock, realRwlockWrlock;
thread_local bool binding = false;

__attribute__((constructor(101))) void bindRealLocks() {
  if (binding) return;
  binding = true;
  realMutexLock = reinterpret_cast<mutexFn>(dlsym(RTLD_NEXT, "pthread_mutex_lock"));
  realMutexTrylock = reinterpret_cast<mutexFn>(dlsym(RTLD_NEXT, "pthread_mutex_trylock"));
  realRwlockRdlock = reinterpret_cast<rwlockFn>(dlsym(RTLD_NEXT, "pthread_rwlock_rdlock"));
  realRwlockWrlock = reinterpret_cast<rwlockFn>(dlsym(RTLD_NEXT, "pthread_rwlock_wrlock"));
  binding = false;
}

// A lock taken while the lookup itself runs (single-threaded start-up) has nothing to wait for.
template <class F, class L>
int callReal(F& real, L* lock) {
  if (!real) bindRealLocks();
  return real ? real(lock) : 0;
}
}  // namespace

extern "C" {
BH_INTERPOSE int pthread_mutex_lock(pthread_mutex_t* m) {
  countLock();
  return callReal(realMutexLock, m);
}
BH_INTERPOSE int pthread_mutex_trylock(pthread_mutex_t* m) {
  countLock();
  return callReal(realMutexTrylock, m);
}
BH_INTERPOSE int pthread_rwlock_rdlock(pthread_rwlock_t* l) {
  countLock();
  return callReal(realRwlockRdlock, l);
}
BH_INTERPOSE int pthread_rwlock_wrlock(pthread_rwlock_t* l) {
  countLock();
  return callReal(realRwlockWrlock, l);
}
}
#endif

