#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

class TFamilyRig;

// What a part keeps of a random image, by the kind of panel its family
// brings: a part with word-wide cells, gaps between its areas or bits that
// only erase set (a microcontroller) reads back less than any image. The
// family's tests register one; the harness shapes its image before
// programming, so that the read-back can be compared byte for byte.
using TImageShaper = std::function<void(const TFamilyRig& rig, std::vector<std::uint8_t>& image)>;

inline std::map<std::string, TImageShaper>& ImageShapers() {
  static std::map<std::string, TImageShaper> shapers;
  return shapers;
}

struct TImageShaperRegistration {
  TImageShaperRegistration(const std::string& panelKind, TImageShaper shaper) {
    ImageShapers()[panelKind] = std::move(shaper);
  }
};
