#include "support/hostilerun.h"

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

#include "devices/socketpart.h"
#include "devices/connection.h"
#include "devices/devlist.h"
#include "devices/taskexec.h"
#include "editor/xhexedit.h"
#include "families/familyclasses.h"
#include "families/familyregistry.h"
#include "families/framedpage.h"
#include "families/rangefields.h"
#include "link/usbinterface.h"
#include "sim/pinmodel.h"
#include "sim/virtualmodule.h"
#include "sim/virtualsocket.h"
#include "support/hostilesession.h"

namespace {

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
  THostileReader in(data, size);
  THostileSession session;
  THostileBackend& backend = session.Backend;
  std::shared_ptr<TVirtualModule>& module = session.Module;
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
        ok = session.TargetIdle(why, device->ID + ": " + (button ? button->Caption : ""));
      }
    }
  }
  return ok;
}

bool RunHostileModuleStart(const std::uint8_t* data, std::size_t size, std::string& why) {
  THostileReader in(data, size);
  THostileSession session;
  const std::uint8_t choice = in.Byte();
  // The boot EEPROM question is answered as the script says.
  session.Rec.Answers.push_back(choice & 0x80 ? TAnswer::Yes : TAnswer::No);
  session.Backend.Script = in.Rest();
  session.Backend.ControlToo = true;
  session.Backend.Hostile = true;
  if (choice & 0x40) {
    StartUpSearch();
  } else if (FindModule() && Link().InitModule() == trSuccess) {
    switch (choice % 4) {
    case 0:
      Link().IdentifyProgrammer();
      break;
    case 1:
      Link().LoadModule(static_cast<TModule>(choice / 4 % ModuleCount));
      break;
    case 2:
      UpdateBootEEPROM();
      break;
    default: {
      std::array<std::uint8_t, 8> id{};
      Link().ReadProgrammerID(id);
      Link().LoadModule(tmEEPROM);
      break;
    }
    }
  }
  session.Backend.Hostile = false;
  return session.TargetIdle(why, "module start");
}
