// The virtual KX1 behind the pins and the firmware of its command group: in
// boot mode only while powered with the programming voltage on P1 after sync;
// 4 KiB of flash that a write block programs byte by byte.
#include <algorithm>
#include <memory>

#include "kx1cmds.h"
#include "sim/commandfields.h"
#include "sim/commandgroup.h"
#include "sim/firmwarecontext.h"
#include "sim/pinmodel.h"
#include "sim/simclock.h"
#include "sim/socketentry.h"
#include "sim/targetpart.h"

namespace {

struct TKX1Faults {
  bool NoAnswer = false;
  bool NoStick = false;
  int NoStickAt = -1; // any address when -1
};

class TKX1Part : public TTargetPart {
public:
  std::vector<std::uint8_t> Memory = std::vector<std::uint8_t>(Kx1FlashSize, 0xFF);
  TKX1Faults Faults;
  unsigned OscillatorKHz = 8000; // it has none to choose: kept for the shared faults
  bool Booted = false;

  void PinsChanged(const TPinModel& pins) override {
    if (!pins.SupplyOn()) Booted = false;
  }
};

constexpr unsigned SilenceUs = 100000;
constexpr unsigned CharUs = 1000; // a character at 9600 Bd, roughly

std::uint32_t Get32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0] | p[1] << 8 | p[2] << 16 | p[3] << 24);
}
void Put32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i)
    p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

class TKX1Commands : public TCommandGroup {
public:
  std::uint8_t Execute(TFirmwareContext& fw, const std::uint8_t* request,
                       std::uint8_t* reply) override {
    auto* part = dynamic_cast<TKX1Part*>(fw.Target);
    const auto command = static_cast<std::uint16_t>(request[0] | request[1] << 8);
    if (command == CmdKx1Sync) return Sync(fw, part, request, reply);
    if (command != CmdKx1ReadBlock && command != CmdKx1WriteBlock) return StatusFrameError;
    if (!Synced) return StatusFrameError;
    if (!part || !part->Booted) return Silence(fw);
    const std::uint32_t address = Get32(request + Kx1Address);
    const std::uint8_t count = request[Kx1Count];
    if (count == 0 || count > Kx1MaxBlock || address + count > part->Memory.size())
      return StatusFrameError;
    fw.Clock.Advance(CharUs * (count + 6u));
    if (command == CmdKx1ReadBlock) {
      std::copy_n(part->Memory.begin() + address, count, reply + Kx1Data);
    } else {
      for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint32_t at = address + i;
        const bool sticks =
            !part->Faults.NoStick || (part->Faults.NoStickAt >= 0 &&
                                      at != static_cast<std::uint32_t>(part->Faults.NoStickAt));
        if (!sticks) {
          Put32(reply + Kx1Address, at);
          return StatusByte(trDevWriteError);
        }
        part->Memory[at] = request[Kx1Data + i];
      }
    }
    Put32(reply + Kx1Address, address);
    reply[Kx1Count] = count;
    return StatusOk;
  }
  void Restart(TFirmwareContext&) override { Synced = false; }

private:
  bool Synced = false;

  static std::uint8_t Silence(TFirmwareContext& fw) {
    fw.Clock.Advance(SilenceUs);
    return StatusByte(trDevTimeout);
  }

  std::uint8_t Sync(TFirmwareContext& fw, TKX1Part* part, const std::uint8_t* request,
                    std::uint8_t* reply) {
    Synced = false;
    TPinModel& pins = fw.Pins;
    pins.SetLogicState(PinP7, LogicLow); // reset held while P1 comes up
    pins.SetP1Code(Kx1BootP1Code);
    pins.SetSupply(true);
    fw.Clock.AdvanceMs(request[Kx1PowerUp] * 10u);
    const std::uint8_t status = pins.CheckBlock(request, reply);
    if (status != StatusOk) return status;
    pins.SetLogicState(PinP7, LogicFloat);
    Synced = true;
    const double p1 = pins.Volts(PinP1);
    if (!part || part->Faults.NoAnswer || p1 < Kx1BootVoltsLow || p1 > Kx1BootVoltsHigh)
      return Silence(fw);
    part->Booted = true;
    fw.Clock.Advance(CharUs * 4);
    std::copy(Kx1IdentityBytes.begin(), Kx1IdentityBytes.end(), reply + Kx1Identity);
    return StatusOk;
  }
};

TSocketEntry MakeEntry(const TSocketPartDesc&) {
  auto part = std::make_shared<TKX1Part>();
  TSocketEntry entry;
  SocketContents(entry, part);
  entry.Groups.push_back({Kx1Group, std::make_shared<TKX1Commands>()});
  entry.Fault = [part](const std::string& name, std::string& error) {
    return McuFault(name, part->Faults, part->OscillatorKHz, error) == TFaultMatch::Yes;
  };
  return entry;
}

void RegisterKX1SocketParts() {
  RegisterSocketPart("kx1f", MakeEntry, "KX1 parts: noanswer, nostick[=ADDR]");
}

const TSocketPartRegistrar Registrar(RegisterKX1SocketParts);

} // namespace
