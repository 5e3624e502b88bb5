#include "families/talkers.h"

#include <map>
#include <tuple>

namespace {
// The body after the header: the program's code as the module sends it. Its
// bytes differ per family and kind, so a talker loaded for another part never
// passes that part's check.
std::vector<std::uint8_t> Build(TTalkerFamily family, bool write, int length) {
  std::vector<std::uint8_t> image(static_cast<std::size_t>(length));
  image[0] = TalkerMagic0;
  image[1] = TalkerMagic1;
  image[TalkerFamilyAt] = static_cast<std::uint8_t>(family);
  image[TalkerKindAt] = write ? TalkerKindWrite : TalkerKindRead;
  std::uint32_t x = static_cast<std::uint32_t>(family) * 0x9E3779B1u + (write ? 0x55u : 0xAAu);
  for (std::size_t i = TalkerHeaderSize; i < image.size(); ++i) {
    x = x * 1664525u + 1013904223u;
    image[i] = static_cast<std::uint8_t>(x >> 24);
  }
  image[TalkerSumAt] = TalkerSum(image.data(), image.size());
  return image;
}
} // namespace

TTalker TalkerOf(TTalkerFamily family, bool write, std::uint8_t size) {
  // Built once per talker and kept for the program's life: the module's
  // download reads them in place.
  static std::map<std::tuple<int, bool, int>, std::vector<std::uint8_t>> talkers;
  const int length = size == 0 ? 256 : size;
  auto& image = talkers[{static_cast<int>(family), write, length}];
  if (image.empty()) image = Build(family, write, length);
  return {image.data(), size};
}
