#include "support/hostilerun.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "app/cli/socketpart.h"
#include "devices/connection.h"
#include "devices/devlist.h"
#include "devices/taskexec.h"
#include "editor/xhexedit.h"
#include "families/familyclasses.h"
#include "families/familyregistry.h"
#include "families/framedpage.h"
#include "families/rangefields.h"
#include "link/debugwnd.h"
#include "link/usb/ezusbdriver.h"
#include "link/usbinterface.h"
#include "sim/pinmodel.h"
#include "sim/virtualmodule.h"
#include "sim/virtualsocket.h"
#include "support/hostilebackend.h"
#include "support/recorderservices.h"

namespace {

class TReader {
public:
  TReader(const std::uint8_t* data, std::size_t size) : Data(data), Size(size) {}
  std::uint8_t Byte() { return At < Size ? Data[At++] : 0; }
  int Word() { return Byte() | (Byte() << 8); }
  std::vector<std::uint8_t> Rest() const { return {Data + std::min(At, Size), Data + Size}; }

private:
  const std::uint8_t* Data;
  std::size_t Size;
  std::size_t At = 0;
};

const std::vector<std::string>& Candidates() {
  static const std::vector<std::string> ids = [] {
    std::vector<std::string> found;
    const std::unique_ptr<TDeviceList> list = CreateDeviceList();
    for (int i = 0; i < list->Count(); ++i) {
      const std::string code = ClassCode(*(*list)[i]);
      const TFamilyRegistration* family = FamilyOfClass(code);
      if (family && !family->PanelKind.empty() && HasSocketPart(code))
        found.push_back((*list)[i]->ID);
    }
    return found;
  }();
  return ids;
}

} // namespace

bool RunHostileOperation(const std::uint8_t* data, std::size_t size, std::string& why) {
  TReader in(data, size);
  TRecorderServices rec;
  TServicesScope scope(rec);
  THostileBackend backend;
  TEzUsbDriver driver(backend);
  SetUsbDriver(&driver);
  DebugWin().Clear();
  DebugWin().ListenTo(driver);
  UsbConList().Clear();
  std::shared_ptr<TVirtualModule> module = backend.Inner.Plug();
  driver.PollEvents();
  Link().Close();
  Link().CurrentModule = tmNone;
  StartLink();
  bool ok = true;
  if (FindModule() && Link().InitModule() == trSuccess) {
    const std::unique_ptr<TDeviceList> list = CreateDeviceList();
    TDevice* device = list->FindByID(Candidates()[in.Word() % Candidates().size()]);
    TXHexEdit buffer;
    {
      TFramedPage page;
      page.XHexEdit1 = &buffer;
      page.AttachDevice(device);
      TVirtualSocket socket(*module);
      std::string error;
      TPanel* panel = page.FrontPanel();
      if (panel && socket.Insert(SocketPartOf(*device), error)) {
        std::vector<TPanelButton*> buttons;
        for (TPanelButton* b : panel->Buttons)
          if (b->Visible && b->Enabled) buttons.push_back(b);
        TPanelButton* button = buttons.empty() ? nullptr : buttons[in.Byte() % buttons.size()];
        if (TRangeFields* range = panel->Range(); range && range->EndLimit() > 0) {
          const int start = in.Word() % range->EndLimit();
          range->SetRange(start, std::min(start + in.Byte() % 64, range->EndLimit() - 1));
        }
        if (TPanelCheck* check = panel->FindCheck(ProgramModifiedOnlyCaption))
          check->Checked = check->Enabled && in.Byte() % 2;
        for (int i = 0; i < buffer.DataSize(); i += 7)
          buffer.Data()[i] = static_cast<std::uint8_t>(i);
        page.ModifiedList.AddOffset(0);
        page.ModifiedList.AddOffset(buffer.DataSize() - 1);
        TaskForm().ProgramConfirmation = false;
        backend.Script = in.Rest();
        backend.Hostile = true;
        if (button) button->Click();
        backend.Hostile = false;
        TaskForm().ProgramConfirmation = true;
        // Whatever the module said, the program switched the target off and
        // let go of its pins.
        const TPinModel& pins = module->Pins();
        if (pins.SupplyOn() || pins.P1Code() != 0) {
          ok = false;
          why = device->ID + ": " + (button ? button->Caption : "") + ": target left powered";
        }
        for (int pin = PinP2; ok && pin <= PinP8; ++pin)
          if (pins.LogicState(pin) != 2) {
            ok = false;
            why = device->ID + ": " + (button ? button->Caption : "") + ": a pin left driven";
          }
      }
    }
  }
  Link().Close();
  Link().CurrentModule = tmNone;
  Link().OnError = nullptr;
  driver.OnDeviceChange = nullptr;
  UsbConList().Clear();
  SetUsbDriver(nullptr);
  return ok;
}
