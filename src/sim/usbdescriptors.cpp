#include "sim/usbdescriptors.h"

#include <algorithm>
#include <string>

#include "../../firmware/kvfw.h"
#include "sim/moduleconfig.h"

const std::uint8_t* TUsbDescriptors::Device(std::size_t& size) {
  size = sizeof kv_device_descriptor;
  return kv_device_descriptor;
}

const std::uint8_t* TUsbDescriptors::Configuration(std::size_t& size) {
  size = sizeof kv_config_descriptor;
  return kv_config_descriptor;
}

std::size_t TUsbDescriptors::String(std::uint8_t index, const TModuleStrings& strings,
                                    std::uint8_t* out) {
  const std::string* text = nullptr;
  switch (index) {
  case 0:
    out[0] = 4;
    out[1] = 3;
    out[2] = 0x09; // English (United States)
    out[3] = 0x04;
    return 4;
  case 1:
    text = &strings.Manufacturer;
    break;
  case 2:
    text = &strings.Product;
    break;
  case 3:
    text = &strings.Serial;
    break;
  case 7:
    text = &strings.Kind;
    break;
  case 8:
    text = &strings.Version;
    break;
  default:
    return 0;
  }
  // An empty string is still a descriptor (bLength 2), so that a blank module
  // reads back empty strings rather than failing requests.
  const std::size_t chars = std::min<std::size_t>(text->size(), 126);
  out[0] = static_cast<std::uint8_t>(2 + 2 * chars);
  out[1] = 3;
  for (std::size_t i = 0; i < chars; ++i) {
    out[2 + 2 * i] = static_cast<std::uint8_t>((*text)[i]);
    out[3 + 2 * i] = 0;
  }
  return out[0];
}
