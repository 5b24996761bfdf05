// Memory whose last byte touches an inaccessible page: one byte written or read past the end
// crashes the test at the faulting instruction instead of silently corrupting the heap.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/mman.h>
#include <unistd.h>
#endif

class GuardedBuffer {
 public:
  // size bytes (at most one page), all filled with fill.
  explicit GuardedBuffer(std::size_t size, unsigned char fill = 0xAA) : size_(size) {
    page_ = pageSize();
#if defined(_WIN32)
    base_ = static_cast<unsigned char*>(
        VirtualAlloc(nullptr, 2 * page_, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    DWORD old;
    VirtualProtect(base_ + page_, page_, PAGE_NOACCESS, &old);
#else
    void* p = mmap(nullptr, 2 * page_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    base_ = p == MAP_FAILED ? nullptr : static_cast<unsigned char*>(p);
    if (base_) mprotect(base_ + page_, page_, PROT_NONE);
#endif
    data_ = base_ ? base_ + page_ - size_ : nullptr;
    if (data_) std::memset(data_, fill, size_);
  }
  ~GuardedBuffer() {
    if (!base_) return;
#if defined(_WIN32)
    VirtualFree(base_, 0, MEM_RELEASE);
#else
    munmap(base_, 2 * page_);
#endif
  }
  GuardedBuffer(const GuardedBuffer&) = delete;
  GuardedBuffer& operator=(const GuardedBuffer&) = delete;

  char* text() { return reinterpret_cast<char*>(data_); }
  unsigned char* bytes() { return data_; }
  std::size_t size() const { return size_; }
  bool ok() const { return data_ != nullptr; }

  // The text as written, never reading past the end (a missing terminator gives all size bytes).
  std::size_t textLength() const {
    std::size_t n = 0;
    while (n < size_ && data_[n] != 0) ++n;
    return n;
  }
  bool terminated() const { return textLength() < size_; }

  // Makes the whole buffer inaccessible (to show that nobody reads it after a call returned).
  void revoke() {
#if defined(_WIN32)
    DWORD old;
    VirtualProtect(base_, page_, PAGE_NOACCESS, &old);
#else
    mprotect(base_, page_, PROT_NONE);
#endif
  }

  static std::size_t pageSize() {
#if defined(_WIN32)
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    return info.dwPageSize;
#else
    return static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
#endif
  }

 private:
  std::size_t size_;
  std::size_t page_ = 0;
  unsigned char* base_ = nullptr;
  unsigned char* data_ = nullptr;
};
