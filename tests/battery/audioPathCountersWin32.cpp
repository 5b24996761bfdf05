// The loaded DLL's import slots: a DLL binds its C runtime and system calls through its import
// table, so the counting rewrites the plug-in's slots for the allocation functions (C runtime and
// process heap) and the lock and wait functions of kernel32 with counting ones. (Locks that the
// statically linked thread library takes without ever waiting make no import call and cannot be
// seen this way.)
#include <windows.h>

#include <atomic>
#include <cstdio>
#include <cstring>

#include "tests/battery/audioPathCounters.h"


namespace {
// Counts the allocations, frees and lock or wait calls that one loaded module makes on the current
// thread while a given function runs. Patching comes first: watchBinary or watchBinaryHolding
// finds the module and patchImports points its matching import slots at the counting functions,
// saving the old targets. From then on the module's calls through those slots pass through a
// counting function, which adds to a shared counter if this thread is watching and then forwards
// to the original. watch raises the flag around the function and reports how far the counters
// moved.
thread_local bool watching = false;
// The counters are shared by all threads while the flag is per thread, so additions must be
// atomic. Relaxed order is enough because no other data is published through them.
std::atomic<long> allocations{0};
std::atomic<long> frees{0};
std::atomic<long> locks{0};

void countAllocation() {
  if (watching) allocations.fetch_add(1, std::memory_order_relaxed);
}
void countFree() {
  if (watching) frees.fetch_add(1, std::memory_order_relaxed);
}
void countLock() {
  if (watching) locks.fetch_add(1, std::memory_order_relaxed);
}

// The originals, as the import table held them.
void*(__cdecl* realMalloc)(size_t);
void*(__cdecl* realCalloc)(size_t, size_t);
void*(__cdecl* realRealloc)(void*, size_t);
void(__cdecl* realFree)(void*);
LPVOID(WINAPI* realHeapAlloc)(HANDLE, DWORD, SIZE_T);
LPVOID(WINAPI* realHeapReAlloc)(HANDLE, DWORD, LPVOID, SIZE_T);
BOOL(WINAPI* realHeapFree)(HANDLE, DWORD, LPVOID);
void(WINAPI* realEnterCriticalSection)(LPCRITICAL_SECTION);
BOOL(WINAPI* realTryEnterCriticalSection)(LPCRITICAL_SECTION);
void(WINAPI* realAcquireSRWLockExclusive)(PSRWLOCK);
void(WINAPI* realAcquireSRWLockShared)(PSRWLOCK);
DWORD(WINAPI* realWaitForSingleObject)(HANDLE, DWORD);
DWORD(WINAPI* realWaitForSingleObjectEx)(HANDLE, DWORD, BOOL);

void* __cdecl countingMalloc(size_t n) { countAllocation(); return realMalloc(n); }
void* __cdecl countingCalloc(size_t n, size_t s) { countAllocation(); return realCalloc(n, s); }
// A realloc counts as one allocation and no free, even when the block moves.
void* __cdecl countingRealloc(void* p, size_t n) { countAllocation(); return realRealloc(p, n); }
// Freeing null does nothing in C, so it is forwarded but not counted.
void __cdecl countingFree(void* p) { if (p) countFree(); realFree(p); }
LPVOID WINAPI countingHeapAlloc(HANDLE h, DWORD f, SIZE_T n) { countAllocation(); return realHeapAlloc(h, f, n); }
LPVOID WINAPI countingHeapReAlloc(HANDLE h, DWORD f, LPVOID p, SIZE_T n) {
  countAllocation();
  return realHeapReAlloc(h, f, p, n);
}
BOOL WINAPI countingHeapFree(HANDLE h, DWORD f, LPVOID p) { countFree(); return realHeapFree(h, f, p); }
void WINAPI countingEnterCriticalSection(LPCRITICAL_SECTION c) { countLock(); realEnterCriticalSection(c); }
// The attempt counts whether or not the section is obtained.
BOOL WINAPI countingTryEnterCriticalSection(LPCRITICAL_SECTION c) {
  countLock();
  return realTryEnterCriticalSection(c);
}
void WINAPI countingAcquireSRWLockExclusive(PSRWLOCK l) { countLock(); realAcquireSRWLockExclusive(l); }
void WINAPI countingAcquireSRWLockShared(PSRWLOCK l) { countLock(); realAcquireSRWLockShared(l); }
// Every wait counts as a lock, even one with a zero timeout that returns at once.
DWORD WINAPI countingWaitForSingleObject(HANDLE h, DWORD ms) { countLock(); return realWaitForSingleObject(h, ms); }
DWORD WINAPI countingWaitForSingleObjectEx(HANDLE h, DWORD ms, BOOL a) {
  countLock();
  return realWaitForSingleObjectEx(h, ms, a);
}

struct Replacement {
  const char* name;
  void* counting;
  void** original;
};

// F is deduced from both arguments, so a counting function whose signature or calling convention
// differs from its original's pointer does not compile. The casts to void* would otherwise hide
// such a mismatch.
template <class F>
Replacement replace(const char* name, F counting, F* original) {
  return {name, reinterpret_cast<void*>(counting), reinterpret_cast<void**>(original)};
}

const Replacement kReplacements[] = {
    replace("malloc", countingMalloc, &realMalloc),
    replace("calloc", countingCalloc, &realCalloc),
    replace("realloc", countingRealloc, &realRealloc),
    replace("free", countingFree, &realFree),
    replace("HeapAlloc", countingHeapAlloc, &realHeapAlloc),
    replace("HeapReAlloc", countingHeapReAlloc, &realHeapReAlloc),
    replace("HeapFree", countingHeapFree, &realHeapFree),
    replace("EnterCriticalSection", countingEnterCriticalSection, &realEnterCriticalSection),
    replace("TryEnterCriticalSection", countingTryEnterCriticalSection, &realTryEnterCriticalSection),
    replace("AcquireSRWLockExclusive", countingAcquireSRWLockExclusive, &realAcquireSRWLockExclusive),
    replace("AcquireSRWLockShared", countingAcquireSRWLockShared, &realAcquireSRWLockShared),
    replace("WaitForSingleObject", countingWaitForSingleObject, &realWaitForSingleObject),
    replace("WaitForSingleObjectEx", countingWaitForSingleObjectEx, &realWaitForSingleObjectEx),
};

// Rewrites the module's import slots named in kReplacements; answers how many it rewrote.
int patchImports(HMODULE module) {
  // A module handle is the address the image is loaded at, and the offsets in its headers are
  // relative to it.
  auto* base = reinterpret_cast<std::uint8_t*>(module);
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  if (dir.VirtualAddress == 0) return 0;
  int patched = 0;
  // The descriptor array carries no count; an entry with a zero Name ends it.
  for (auto* d = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + dir.VirtualAddress); d->Name; ++d) {
    // The loader overwrites the FirstThunk array with function addresses, so the names are read
    // from the parallel OriginalFirstThunk array.
    auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + (d->OriginalFirstThunk ? d->OriginalFirstThunk : d->FirstThunk));
    auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + d->FirstThunk);
    for (; names->u1.AddressOfData; ++names, ++slots) {
      // An import by ordinal has no name to compare. The continue still advances both pointers,
      // keeping names and slots in step.
      if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
      const auto* byName = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
      for (const Replacement& r : kReplacements) {
        if (std::strcmp(reinterpret_cast<const char*>(byName->Name), r.name) != 0) continue;
        void** slot = reinterpret_cast<void**>(&slots->u1.Function);
        DWORD old;
        // Import slots are usually read-only once the module is loaded, so a plain store would
        // fault.
        VirtualProtect(slot, sizeof(void*), PAGE_READWRITE, &old);
        // Saving a slot that already holds the counting function would make that function its own
        // original and recurse without end. The original is stored before the slot changes, so a
        // call arriving in between finds somewhere to forward to.
        if (*slot != r.counting) {
          *r.original = *slot;
          *slot = r.counting;
          ++patched;
        }
        // The old protection comes back; the call needs a valid place for the previous value, so
        // old serves twice.
        VirtualProtect(slot, sizeof(void*), old, &old);
      }
    }
  }
  return patched;
}

// Accepts any address inside the module, such as a function's. The reference count stays
// unchanged, so the caller has nothing to release. The result stays null if no module contains the
// address.
HMODULE moduleOf(const void* address) {
  HMODULE module = nullptr;
  GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     static_cast<LPCSTR>(address), &module);
  return module;
}

}  // namespace

namespace audioPath {

namespace {
::testing::AssertionResult watchModule(HMODULE module) {
  static int patched = patchImports(module);  // once: the library stays loaded between cases
  std::printf("[ realtime ] %d import slots of the plug-in count their calls\n", patched);
  // With no slot rewritten every count would be zero, and a test expecting zero would pass without
  // measuring anything.
  if (patched == 0) return ::testing::AssertionFailure() << "the plug-in imports none of the counted functions";
  return ::testing::AssertionSuccess();
}
}  // namespace

::testing::AssertionResult watchBinary(const PluginLibrary& library) {
  HMODULE module = static_cast<HMODULE>(library.nativeHandle());
  if (!module) return ::testing::AssertionFailure() << "the library has no module";
  return watchModule(module);
}

::testing::AssertionResult watchBinaryHolding(const void* code) {
  HMODULE module = moduleOf(code);
  if (!module) return ::testing::AssertionFailure() << "no module holds the entry point";
  return watchModule(module);
}

// Only calls made on the calling thread are counted; work that f hands to other threads is not.
Counts watch(const std::function<void()>& f) {
  // The counters are never reset, so the result is a difference: 5 allocations before and 8 after
  // give 3.
  const long a = allocations.load(), r = frees.load(), l = locks.load();
  watching = true;
  f();
  watching = false;
  Counts counted;
  counted.allocations = allocations.load() - a;
  counted.frees = frees.load() - r;
  counted.locks = locks.load() - l;
  return counted;
}

}  // namespace audioPath
