/*
 * Takes a bitmap's size from the PNG header at construction and leaves the pixels until getImage
 * is first called. That call looks in a process-wide map under its mutex, decodes on a miss and
 * keeps a shared pointer, so later calls on the same bitmap take no lock. Bitmaps built from
 * pixels carry their own image and bypass the map.
 */
#include "gui/bitmap.h"

#include <atomic>
#include <map>
#include <mutex>
#include <utility>

#include "resources/dataResource.h"

namespace {

// Decoded resources, kept for the life of the process so that every editor instance and every
// reopening shares one decode. GUI threads only (hosts may run one per editor), hence the mutex.
struct DecodedCache {
  std::mutex mutex;
  std::map<std::int32_t, std::shared_ptr<DecodedImage>> images;
};

DecodedCache& decodedCache() {
  static DecodedCache cache;
  return cache;
}

std::atomic<int> decodes{0};

}  // namespace

CBitmap::CBitmap(std::int32_t resourceId) : resourceId(resourceId) {
  const DataResource data = findDataResource(resourceId);
  int w = 0;
  int h = 0;
  if (readPngSize(data.bytes, data.size, w, h)) {
    width = w;
    height = h;
  }
}

CBitmap::CBitmap(int width, int height, std::vector<std::uint32_t> pixels) {
  // A pixel count that does not match leaves the bitmap at 0 x 0 without an image, so getImage
  // answers null.
  if (width <= 0 || height <= 0 ||
      pixels.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
    return;
  }
  auto owned = std::make_shared<DecodedImage>();
  owned->width = width;
  owned->height = height;
  std::uint32_t commonAlphaBits = 0xFF;
  // The AND stays 0xFF only if every alpha is 0xFF; a single 0x80 makes it 0x80.
  for (std::uint32_t pixel : pixels) commonAlphaBits &= pixel >> 24;
  owned->opaque = commonAlphaBits == 0xFF;
  owned->pixels.assign(pixels.begin(), pixels.end());
  this->width = width;
  this->height = height;
  image = std::move(owned);
}

const DecodedImage* CBitmap::getImage() {
  if (image) return image.get();
  if (!isLoaded() || decodeFailed) return nullptr;
  DecodedCache& cache = decodedCache();
  std::lock_guard<std::mutex> lock(cache.mutex);
  auto found = cache.images.find(resourceId);
  if (found == cache.images.end()) {
    auto decoded = std::make_shared<DecodedImage>();
    const DataResource data = findDataResource(resourceId);
    // Callers may already have used the header's size, so a decode of another size counts as
    // failed. The failure is kept in this bitmap, not in the map.
    if (!decodePng(data.bytes, data.size, *decoded) || decoded->width != width || decoded->height != height) {
      decodeFailed = true;
      return nullptr;
    }
    decodes.fetch_add(1, std::memory_order_relaxed);
    found = cache.images.emplace(resourceId, std::move(decoded)).first;
  }
  image = found->second;
  return image.get();
}

bool CBitmap::isOpaque() const { return image && image->opaque; }

void CBitmap::purgeDecodedCache() {
  DecodedCache& cache = decodedCache();
  std::lock_guard<std::mutex> lock(cache.mutex);
  cache.images.clear();
}

int CBitmap::decodeCount() { return decodes.load(std::memory_order_relaxed); }
