#include "support/hostilebackend.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace {

class THostilePort : public TUsbPort {
public:
  THostilePort(THostileBackend& owner, std::unique_ptr<TUsbPort> inner)
      : Owner(owner), Inner(std::move(inner)) {}

  TUsbStatus Control(std::uint8_t requestType, std::uint8_t request, std::uint16_t value,
                     std::uint16_t index, std::uint8_t* data, std::uint16_t length,
                     unsigned timeoutMs, std::uint32_t& transferred) override {
    const TUsbStatus real =
        Inner->Control(requestType, request, value, index, data, length, timeoutMs, transferred);
    std::uint8_t kind = 0;
    if (!(requestType & 0x80) || !Owner.Hostile || !Owner.ControlToo || !Owner.Next(kind))
      return real;
    if (const auto failed = Failure(kind, transferred)) return *failed;
    // A count of the script's choosing, then that many bytes of its own.
    std::uint8_t count = 0;
    std::uint32_t n = std::min<std::uint32_t>(transferred, length);
    if (kind % 16 == 15 && Owner.Next(count)) n = count % (length + 1u);
    for (std::uint32_t i = 0; i < n && kind % 16 >= 8; ++i)
      if (!Owner.Next(data[i])) break;
    transferred = n;
    return TUsbStatus::Ok;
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
    if (endpoint == 0x82 && Owner.Hostile && Owner.SamplesToo && Owner.Next(kind))
      return Samples(kind, data, length, transferred);
    if (endpoint != 0x81 || !Owner.Hostile || !Owner.Next(kind)) return real;
    // Mostly well-formed frames with arbitrary fields, sometimes a short or
    // failed transfer.
    if (const auto failed = Failure(kind, transferred)) return *failed;
    std::uint8_t count = static_cast<std::uint8_t>(length);
    if (kind % 16 == 15 && Owner.Next(count))
      count = static_cast<std::uint8_t>(count % (length + 1));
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
  static std::optional<TUsbStatus> Failure(std::uint8_t kind, std::uint32_t& transferred) {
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
      return std::nullopt;
    }
  }

  // A sample block is long: the script chooses its length and a pattern
  // (constant, ramp, noise or its own bytes over and over) instead of every
  // byte.
  TUsbStatus Samples(std::uint8_t kind, std::uint8_t* data, std::uint32_t length,
                     std::uint32_t& transferred) {
    if (const auto failed = Failure(kind, transferred)) return *failed;
    std::uint8_t a = 0, b = 0;
    Owner.Next(a);
    Owner.Next(b);
    std::uint32_t n = length;
    if (kind % 16 == 15) n = static_cast<std::uint32_t>((a << 8 | b) % (length + 1u));
    std::vector<std::uint8_t> own;
    for (std::uint8_t c = 0; kind / 16 % 4 == 3 && own.size() < 32 && Owner.Next(c);)
      own.push_back(c);
    std::uint32_t noise = static_cast<std::uint32_t>(a << 8 | b) | 1u;
    for (std::uint32_t i = 0; i < n; ++i) {
      switch (kind / 16 % 4) {
      case 0:
        data[i] = i % 2 ? b : a;
        break;
      case 1:
        data[i] = static_cast<std::uint8_t>(i % 2 ? (a + i / 2 * b) >> 8 : a + i / 2 * b);
        break;
      case 2:
        noise = noise * 1103515245u + 12345u;
        data[i] = static_cast<std::uint8_t>(noise >> 16);
        break;
      default:
        data[i] = own.empty() ? a : own[i % own.size()];
        break;
      }
    }
    transferred = n;
    return TUsbStatus::Ok;
  }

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
