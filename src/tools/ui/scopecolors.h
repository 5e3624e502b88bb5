#pragma once

#include <QColor>
#include <cstdint>

// The models keep colours in COLORREF order (0x00BBGGRR).
inline QColor FromColorRef(std::uint32_t c) {
  return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                static_cast<int>((c >> 16) & 0xFF));
}
inline std::uint32_t ToColorRef(const QColor& c) {
  return static_cast<std::uint32_t>(c.red() | (c.green() << 8) | (c.blue() << 16));
}
