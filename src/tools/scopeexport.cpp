#include "tools/scopeexport.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "tools/scopeunits.h"

std::string ScopeCsv(const TWaveForm& w, int count) {
  std::string s = "Time (s),Voltage (V)\n";
  char line[64];
  const int n = count < 0 ? w.SampleCount() : std::min(count, w.SampleCount());
  for (int i = 0; i < n; ++i) {
    std::snprintf(line, sizeof line, "%.9f,%.4f\n",
                  static_cast<double>(i) * static_cast<double>(w.Period) * 1e-12,
                  SampleVolts(w.Samples[i]));
    s += line;
  }
  return s;
}

namespace {

std::uint32_t Crc32(const std::string& data, std::size_t from) {
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      for (int k = 0; k < 8; ++k)
        c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  std::uint32_t c = 0xFFFFFFFFu;
  for (std::size_t i = from; i < data.size(); ++i)
    c = table[(c ^ static_cast<std::uint8_t>(data[i])) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

void Put32(std::string& s, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8)
    s += static_cast<char>((v >> shift) & 0xFF);
}

void Chunk(std::string& png, const char* type, const std::string& data) {
  Put32(png, static_cast<std::uint32_t>(data.size()));
  const std::size_t at = png.size();
  png += type;
  png += data;
  Put32(png, Crc32(png, at));
}

} // namespace

std::string PngBytes(const TRgbImage& img) {
  std::string png("\x89PNG\r\n\x1a\n", 8);
  std::string ihdr;
  Put32(ihdr, static_cast<std::uint32_t>(img.Width));
  Put32(ihdr, static_cast<std::uint32_t>(img.Height));
  ihdr += std::string("\x08\x02\x00\x00\x00", 5); // 8-bit RGB
  Chunk(png, "IHDR", ihdr);

  std::string raw;
  const std::size_t row = static_cast<std::size_t>(img.Width) * 3;
  for (int y = 0; y < img.Height; ++y) {
    raw += '\0'; // no filter
    raw.append(reinterpret_cast<const char*>(&img.Pixels[y * row]), row);
  }
  std::string z("\x78\x01", 2);
  std::uint32_t a = 1, b = 0;
  for (unsigned char c : raw) {
    a = (a + c) % 65521;
    b = (b + a) % 65521;
  }
  for (std::size_t at = 0; at < raw.size() || at == 0; at += 65535) {
    const std::size_t n = std::min<std::size_t>(65535, raw.size() - at);
    const bool last = at + n >= raw.size();
    z += static_cast<char>(last ? 1 : 0);
    z += static_cast<char>(n & 0xFF);
    z += static_cast<char>(n >> 8);
    z += static_cast<char>(~n & 0xFF);
    z += static_cast<char>((~n >> 8) & 0xFF);
    z.append(raw, at, n);
    if (last) break;
  }
  Put32(z, (b << 16) | a);
  Chunk(png, "IDAT", z);
  Chunk(png, "IEND", "");
  return png;
}

bool WriteFileSafely(const std::string& path, const std::string& bytes, std::string& error) {
  const std::string temp = path + ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out || !out.write(bytes.data(), static_cast<std::streamsize>(bytes.size())) ||
        !out.flush()) {
      error = "Cannot write " + path;
      std::error_code ignored;
      std::filesystem::remove(temp, ignored);
      return false;
    }
  }
  std::error_code ec;
  std::filesystem::rename(temp, path, ec);
  if (ec) {
    error = "Cannot write " + path + ": " + ec.message();
    std::filesystem::remove(temp, ec);
    return false;
  }
  return true;
}
