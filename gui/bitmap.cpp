#include "gui/bitmap.h"

#include <atomic>
#include <map>
#include <mutex>
#include <utility>

#include "resources/dataResource.h"

// One decoded resource as every CBitmap of it shares it, with the 0xAARRGGBB form of a gray image
// made the first time someone asks for it.
struct CBitmap::SharedImage {
  DecodedImage decoded;
  std::once_flag widenOnce;
  PixelBuffer widened;

  const std::uint32_t* pixels() {
    if (!decoded.isGray()) return decoded.pixels.data();
    std::call_once(widenOnce, [this] {
      widened.resize(static_cast<std::size_t>(decoded.width) * static_cast<std::size_t>(decoded.height));
      std::uint32_t* to = widened.data();
      for (int y = 0; y < decoded.height; ++y)
        for (int x = 0; x < decoded.width; ++x) *to++ = decoded.at(x, y);
    });
    return widened.data();
  }
};

namespace {

// Decoded resources, kept for the life of the process so that every editor instance and every
// reopening shares one decode. GUI threads only (hosts may run one per editor), hence the mutex.
struct DecodedCache {
  std::mutex mutex;
  std::map<std::int32_t, std::shared_ptr<CBitmap::SharedImage>> images;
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
  if (width <= 0 || height <= 0 ||
      pixels.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
    return;
  }
  auto owned = std::make_shared<SharedImage>();
  owned->decoded.width = width;
  owned->decoded.height = height;
  std::uint32_t commonAlphaBits = 0xFF;
  for (std::uint32_t pixel : pixels) commonAlphaBits &= pixel >> 24;
  owned->decoded.opaque = commonAlphaBits == 0xFF;
  owned->decoded.pixels.assign(pixels.begin(), pixels.end());
  this->width = width;
  this->height = height;
  image = std::move(owned);
}

const DecodedImage* CBitmap::getImage() {
  if (image) return &image->decoded;
  if (!isLoaded() || decodeFailed) return nullptr;
  DecodedCache& cache = decodedCache();
  std::lock_guard<std::mutex> lock(cache.mutex);
  auto found = cache.images.find(resourceId);
  if (found == cache.images.end()) {
    auto decoded = std::make_shared<SharedImage>();
    const DataResource data = findDataResource(resourceId);
    if (!decodePng(data.bytes, data.size, decoded->decoded) || decoded->decoded.width != width ||
        decoded->decoded.height != height) {
      decodeFailed = true;
      return nullptr;
    }
    decodes.fetch_add(1, std::memory_order_relaxed);
    found = cache.images.emplace(resourceId, std::move(decoded)).first;
  }
  image = found->second;
  return &image->decoded;
}

const std::uint32_t* CBitmap::getPixels() { return getImage() ? image->pixels() : nullptr; }

bool CBitmap::isOpaque() const { return image && image->decoded.opaque; }

void CBitmap::purgeDecodedCache() {
  DecodedCache& cache = decodedCache();
  std::lock_guard<std::mutex> lock(cache.mutex);
  cache.images.clear();
}

int CBitmap::decodeCount() { return decodes.load(std::memory_order_relaxed); }
