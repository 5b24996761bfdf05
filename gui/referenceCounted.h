// Shared ownership for views and bitmaps: whoever makes an object holds its first reference, hands
// it on (to a frame, a control) or gives it back with forget; the last forget deletes it.
#pragma once

#include <atomic>

class CReferenceCounted {
 public:
  CReferenceCounted() = default;
  CReferenceCounted(const CReferenceCounted&) = delete;
  CReferenceCounted& operator=(const CReferenceCounted&) = delete;

  // Any thread, by a holder of a reference.
  void remember() { references.fetch_add(1, std::memory_order_relaxed); }
  void forget() {
    if (references.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
  }
  int getNbReference() const { return references.load(std::memory_order_relaxed); }

 protected:
  virtual ~CReferenceCounted() = default;

 private:
  std::atomic<int> references{1};
};
