// Reads a Win32 window's pixels back into a DIB of our own, as 0xRRGGBB. Either copied off the
// screen (BitBlt from the window's DC: what the user sees) or painted by the window itself into
// our DIB (WM_PRINTCLIENT: works while other windows overlap it).
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

enum class readBackWay { fromScreen, printClient };

// The pixels of the client area rectangle left, top, width x height, row by row.
inline bool readWindowPixels(HWND window, int left, int top, int width, int height, readBackWay way,
                             std::vector<std::uint32_t>& out) {
  RECT client;
  if (!window || !GetClientRect(window, &client)) return false;
  // WM_PRINTCLIENT paints the whole client area at the DIB's origin; BitBlt copies just the area.
  const bool whole = way == readBackWay::printClient;
  const int dibWidth = whole ? client.right : width;
  const int dibHeight = whole ? client.bottom : height;
  if (dibWidth <= 0 || dibHeight <= 0 || (whole && (left + width > dibWidth || top + height > dibHeight)))
    return false;

  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = dibWidth;
  info.bmiHeader.biHeight = -dibHeight;  // top-down rows
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  HDC windowDc = whole ? nullptr : GetDC(window);
  if (!whole && !windowDc) return false;
  HDC memoryDc = CreateCompatibleDC(windowDc);
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(memoryDc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  bool read = false;
  if (memoryDc && bitmap && bits) {
    HGDIOBJ old = SelectObject(memoryDc, bitmap);
    if (whole) {
      SendMessageA(window, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(memoryDc), PRF_CLIENT);
      read = true;
    } else {
      read = BitBlt(memoryDc, 0, 0, width, height, windowDc, left, top, SRCCOPY) != 0;
    }
    GdiFlush();
    if (read) {
      const auto* words = static_cast<const std::uint32_t*>(bits);
      const int x0 = whole ? left : 0;
      const int y0 = whole ? top : 0;
      out.clear();
      out.reserve(static_cast<std::size_t>(width) * height);
      for (int y = y0; y < y0 + height; ++y)
        for (int x = x0; x < x0 + width; ++x) out.push_back(words[static_cast<std::size_t>(y) * dibWidth + x] & 0xFFFFFFu);
    }
    SelectObject(memoryDc, old);
  }
  if (bitmap) DeleteObject(bitmap);
  if (memoryDc) DeleteDC(memoryDc);
  if (windowDc) ReleaseDC(window, windowDc);
  return read;
}
