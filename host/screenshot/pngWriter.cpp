/*
 * Encodes tightly packed RGB rows through stb_image_write, whose implementation is compiled in
 * here as static functions.
 */
#include "host/screenshot/pngWriter.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

bool writePng(const std::string& path, int width, int height, const unsigned char* rgb) {
  return stbi_write_png(path.c_str(), width, height, 3, rgb, width * 3) != 0;
}
