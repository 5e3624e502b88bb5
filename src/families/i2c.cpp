#include "families/i2c.h"

#include "families/familyregistry.h"
#include "families/i2c0.h"
#include "families/i2c1.h"

void TI2C::SetModule(TDevicePage* page) {
  TE2MEM::SetModule(page);
  if (!MemoryFrame) return;
  SetPinNames({"Unused", "CLK", "A1", "A2", "Vss", "DATA", "A0", "WP", "Vcc"});
  Te2memoryFrame& f = *MemoryFrame;
  f.EraseBtn.Visible = e2Opr.Contains(oErase);
  f.ShowStatusRegister(false);
}

std::uint32_t TI2C::BlockAddress(int offset) const {
  return OrgAddress(offset);
}

std::uint8_t TI2C::Pin7Mode() const {
  return I2CPin7Mode(Pin7);
}

TTaskResult TI2C::InitConnection() {
  const TTaskResult r = TE2MEM::InitConnection();
  if (r != trSuccess) return r;
  return SendConnectFrame(CmdI2CConnect, I2CSlave, Pin7Mode());
}

TFamilyRegistration I2CFamily() {
  return {
      "I2C memories",
      Te2memoryFrame::KindName,
      {{"i2cn", FactoryOf<TI2C>()}, {"i2c0", FactoryOf<TI2C0>()}, {"i2c1", FactoryOf<TI2C1>()}}};
}
