// Writes 8-bit RGB pixels as a PNG file.
#pragma once

#include <string>

// False if the file cannot be written. rgb holds width * height * 3 bytes, rows top to bottom.
bool writePng(const std::string& path, int width, int height, const unsigned char* rgb);
