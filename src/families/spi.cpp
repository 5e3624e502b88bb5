#include "families/spi.h"

#include "families/familyregistry.h"
#include "families/framedpage.h"
#include "families/m25p.h"
#include "families/m35080.h"

void TSPI::ShowSpiPanel() {
  SetPinNames({"Unused", "CLK", "DO", "WP", "Vss", "DI", "CS", "HOLD", "Vcc"});
  MemoryFrame->ShowStatusRegister(true);
}

void TSPI::SetModule(TDevicePage* page) {
  TE2MEM::SetModule(page);
  if (!MemoryFrame) return;
  ShowSpiPanel();
  MemoryFrame->EraseBtn.Visible = false;
}

TTaskResult TSPI::InitConnection() {
  const TTaskResult r = TE2MEM::InitConnection();
  if (r != trSuccess) return r;
  return SendConnectFrame(CmdSpiConnect, 0, 0);
}

TFamilyRegistration SpiFamily() {
  return {
      "SPI memories",
      Te2memoryFrame::KindName,
      {{"spis", FactoryOf<TSPI>()}, {"m25p", FactoryOf<TM25P>()}, {"m350", FactoryOf<TM35080>()}}};
}
