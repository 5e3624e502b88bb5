#include "sim/firmwarehal.h"

#include "../../firmware/hal.h"
#include "../../firmware/sermem.h"
#include "sim/firmwarecontext.h"
#include "sim/moduleconfig.h"
#include "sim/pinmodel.h"
#include "sim/simclock.h"

namespace {

thread_local const TFirmwareHardware* Bound = nullptr;

const TFirmwareHardware& Hw() {
  // The firmware's C code runs only inside a TFirmwareScope.
  return *Bound;
}

} // namespace

TFirmwareHardware FirmwareHardwareOf(TFirmwareContext& fw) {
  TFirmwareHardware hw{fw.Pins, &fw.Clock, &fw.Config, &fw.SerialLink, fw.FirmwareVersion,
                       fw.LoadedModule};
  hw.Ram = fw.Ram;
  return hw;
}

TFirmwareScope::TFirmwareScope(const TFirmwareHardware& hardware) : Previous(Bound) {
  Bound = &hardware;
}

TFirmwareScope::~TFirmwareScope() {
  Bound = Previous;
}

extern "C" {

void hal_release_all(void) {
  Hw().Pins.Reset();
}

void hal_set_vpp(uint8_t code) {
  Hw().Pins.SetP1Code(code);
}

uint8_t hal_vpp_code(void) {
  return Hw().Pins.P1Code();
}

void hal_set_vdd(uint8_t on) {
  Hw().Pins.SetSupply(on != 0);
}

uint8_t hal_vdd_on(void) {
  return Hw().Pins.SupplyOn() ? 1 : 0;
}

void hal_set_pin(uint8_t pin, uint8_t state) {
  Hw().Pins.SetLogicState(pin, state);
}

uint8_t hal_get_pin(uint8_t pin) {
  return Hw().Pins.High(pin) ? 1 : 0;
}

struct kv_sermem* hal_sermem(void) {
  static thread_local kv_sermem unbound{};
  return Hw().Ram ? reinterpret_cast<kv_sermem*>(Hw().Ram + SerialMemoryVarsAt) : &unbound;
}

uint8_t hal_read_levels(void) {
  return Hw().Pins.LevelByte();
}

uint16_t hal_measure(uint8_t pin) {
  return Hw().Pins.Counts(pin);
}

void hal_delay_us(uint16_t us) {
  if (Hw().Clock) Hw().Clock->Advance(us);
}

void hal_read_id(kv_frame out8) {
  const TModuleConfig* c = Hw().Config;
  if (!c) {
    for (int i = 0; i < 8; ++i)
      out8[i] = 0;
    return;
  }
  for (int i = 0; i < 4; ++i)
    out8[i] = c->PodId[i];
  const std::uint32_t id =
      (c->SerialNumber & 0x0FFFFFFFu) | (static_cast<std::uint32_t>(c->IdTopBits & 0x0F) << 28);
  for (int i = 0; i < 4; ++i)
    out8[4 + i] = static_cast<std::uint8_t>(id >> (8 * i));
}

uint32_t hal_firmware_version(void) {
  return Hw().Version;
}

uint8_t hal_loaded_module(void) {
  return Hw().Module;
}

struct kv_link* hal_link(void) {
  static thread_local kv_link unbound{};
  return Hw().Link ? Hw().Link : &unbound;
}

} // extern "C"
