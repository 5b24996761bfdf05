// A bitmap from one of our PNG resources (or, for tests and generated art, from pixels in memory).
// Constructing one reads only the PNG header; the pixels are decoded at the first draw and then
// shared by every CBitmap of that resource in the process.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "gui/pngImage.h"
#include "gui/referenceCounted.h"

class CBitmap : public CReferenceCounted {
 public:
  // GUI thread. A missing or unreadable resource gives a bitmap of size 0 x 0 that draws nothing.
  explicit CBitmap(std::int32_t resourceId);
  // GUI thread. A bitmap that owns the given pixels (0xAARRGGBB, width * height of them).
  CBitmap(int width, int height, std::vector<std::uint32_t> pixels);

  // Any thread.
  int getWidth() const { return width; }
  int getHeight() const { return height; }
  std::int32_t getResourceID() const { return resourceId; }
  bool isLoaded() const { return width > 0 && height > 0; }
  // True once this bitmap holds pixels (decoded, or given at construction).
  bool isDecoded() const { return image != nullptr; }

  // GUI thread. The decoded image (which an opaque gray one keeps in its gray form); decodes on the
  // first call. Null if the resource cannot be decoded.
  const DecodedImage* getImage();
  // GUI thread, after getImage: every pixel has alpha 255.
  bool isOpaque() const;

  // GUI thread, while no bitmap is being drawn: drops the process-wide decoded pixels that no
  // CBitmap holds any more, so that the next draw decodes again (benchmarks of the first paint).
  static void purgeDecodedCache();
  // Any thread: how many resource decodes this process has done (to check that sharing works).
  static int decodeCount();

 protected:
  ~CBitmap() override = default;

 private:
  std::int32_t resourceId = -1;
  int width = 0;
  int height = 0;
  bool decodeFailed = false;
  std::shared_ptr<DecodedImage> image;  // shared by every CBitmap of the resource
};
