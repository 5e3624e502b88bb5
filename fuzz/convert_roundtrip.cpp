// What `kvprog-cli convert` writes reads back to the same image: the input is
// read as the first byte says (binary, Intel HEX or S-records; a text file
// that does not parse falls back to binary, as convert reads it), written in
// each format and read back with that format's reader.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "editor/datafile.h"
#include "editor/xhexedit.h"

namespace {

TLoadResult Load(TDataFormat format, std::string_view text, TXHexEdit& buffer) {
  switch (format) {
  case dfIntelHex:
    return LoadIntelHex(text, "in.hex", buffer);
  case dfSRecord:
    return LoadSRecords(text, "in.s19", buffer);
  default:
    return LoadBinary(text, "in.bin", buffer);
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const auto inFormat = static_cast<TDataFormat>(data[0] % 3);
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  TXHexEdit image;
  TLoadResult loaded = Load(inFormat, text, image);
  if (loaded.Status == TLoadStatus::Invalid || loaded.Status == TLoadStatus::ConversionError)
    loaded = LoadBinary(text, "in.bin", image);
  if (loaded.Status != TLoadStatus::Loaded) return 0;
  // Files that reach far hold mostly blank bytes; they take long, not new paths.
  if (image.DataSize() > (1 << 20)) return 0;
  const auto* bytes = image.Data();
  const auto count = static_cast<size_t>(image.DataSize());

  for (const TDataFormat out : {dfBinary, dfIntelHex, dfSRecord}) {
    std::string written;
    switch (out) {
    case dfIntelHex:
      written = FormatIntelHex(bytes, count);
      break;
    case dfSRecord:
      written = FormatSRecords(bytes, count, "out.s19");
      break;
    default:
      written.assign(reinterpret_cast<const char*>(bytes), count);
      break;
    }
    TXHexEdit back;
    const TLoadResult read = Load(out, written, back);
    if (read.Status != TLoadStatus::Loaded || read.FellBackToRaw) std::abort();
    if (back.DataSize() != image.DataSize()) std::abort();
    if (count > 0 && std::memcmp(back.Data(), bytes, count) != 0) std::abort();
  }
  return 0;
}
