#include "support/hostilebackend.h"

#include <algorithm>

namespace {

class THostilePort : public TUsbPort {
public:
  THostilePort(THostileBackend& owner, std::unique_ptr<TUsbPort> inner)
      : Owner(owner), Inner(std::move(inner)) {}

  TUsbStatus Control(std::uint8_t requestType, std::uint8_t request, std::uint16_t value,
                     std::uint16_t index, std::uint8_t* data, std::uint16_t length,
                     unsigned timeoutMs, std::uint32_t& transferred) override {
    return Inner->Control(requestType, request, value, index, data, length, timeoutMs,
                          transferred);
  }
  TUsbStatus SetConfiguration(std::uint8_t value) override {
    return Inner->SetConfiguration(value);
  }
  TUsbStatus SetInterface(std::uint8_t interfaceNumber, std::uint8_t alternateSetting) override {
    return Inner->SetInterface(interfaceNumber, alternateSetting);
  }
  TUsbStatus Reset() override { return Inner->Reset(); }

  TUsbStatus Bulk(std::uint8_t endpoint, std::uint8_t* data, std::uint32_t length,
                  unsigned timeoutMs, std::uint32_t& transferred) override {
    const TUsbStatus real = Inner->Bulk(endpoint, data, length, timeoutMs, transferred);
    std::uint8_t kind = 0;
    if (endpoint != 0x81 || !Owner.Hostile || !Owner.Next(kind)) return real;
    // Mostly well-formed frames with arbitrary fields, sometimes a short or
    // failed transfer.
    switch (kind % 16) {
    case 12:
      transferred = 0;
      return TUsbStatus::Timeout;
    case 13:
      transferred = 0;
      return TUsbStatus::Stall;
    case 14:
      transferred = 0;
      return TUsbStatus::Error;
    default:
      break;
    }
    std::uint8_t count = static_cast<std::uint8_t>(length);
    if (kind % 16 == 15 && Owner.Next(count)) count = static_cast<std::uint8_t>(count % (length + 1));
    std::uint32_t n = std::min<std::uint32_t>(count, length);
    // Bytes 0..1 echo the command unless the script says otherwise.
    std::uint8_t echo = 0;
    const bool keepEcho = Owner.Next(echo) && echo % 4 != 0;
    for (std::uint32_t i = keepEcho ? 2 : 0; i < n; ++i)
      if (!Owner.Next(data[i])) break;
    transferred = n;
    return TUsbStatus::Ok;
  }

private:
  THostileBackend& Owner;
  std::unique_ptr<TUsbPort> Inner;
};

} // namespace

std::unique_ptr<TUsbPort> THostileBackend::Open(std::uint64_t key, TUsbStatus& status) {
  auto inner = Inner.Open(key, status);
  if (!inner) return nullptr;
  return std::make_unique<THostilePort>(*this, std::move(inner));
}

void THostileBackend::PollEvents() {
  Inner.OnChange = OnChange;
  Inner.PollEvents();
}

bool THostileBackend::Next(std::uint8_t& value) {
  if (At >= Script.size()) return false;
  value = Script[At++];
  return true;
}
