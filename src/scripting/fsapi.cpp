#include "scripting/fsapi.h"

#include "devices/devbase.h"
#include "editor/xhexedit.h"
#include "scripting/apibind.h"
#include "scripting/engine/library.h"
#include "scripting/engine/vm.h"
#include "shell/appservices.h"

#include <functional>

namespace kv::script {

namespace {

// A script's change handler on a buffer. The handler it replaced (the page's
// modified marks) keeps running first.
struct TChangeAdapter {
  std::function<void(TXHexEdit&, std::uint8_t, std::int32_t)> Previous;
  TScriptCallback Callback;
  const TClassDef* Class = nullptr;

  void operator()(TXHexEdit& sender, std::uint8_t data, std::int32_t offset) const {
    if (Previous) Previous(sender, data, offset);
    if (!Callback.Invoke(
            {NewObject(&sender, Class, false), TValue::Int(data), TValue::Int(offset)}))
      Services().AddMessage("OnChange: " + Callback.Error().Text);
  }
};

void DeclareDevice(TScriptLibrary& lib) {
  TClassDef& device = lib.AddClass("TDevice", "TPersistent");
  lib.AddType("TSelectDeviceEvent",
              "Procedure ( Device : TDevice; ProgrammerTab, ConnectionsTab : TWinControl)");
  // A device object without a description or actions would break the
  // registry and the pages: devices come from AddDevice.
  device.AddConstructor("constructor Create", [](THostCall&) -> void {
    throw TScriptError("TDevice.Create is not available: devices are made with AddDevice");
  });
  auto dev = [](THostCall& c) { return static_cast<TDevice*>(c.Self); };
  device.AddProperty(
      "Name", "string", [dev](THostCall& c) { c.SetStr(dev(c)->Name); },
      [dev](THostCall& c) { dev(c)->Name = c.Str(0); });
  AddSelectDeviceEvent(lib, device);
  const TScriptLibrary* l = &lib;
  device.AddProperty(
      "XHexEdit", "TXHexEdit",
      [dev, l](THostCall& c) {
        c.Result = NewObject(dev(c)->XHexEdit, l->FindClass("TXHexEdit"), false);
      },
      [](THostCall&) {}); // the buffer belongs to the page: writing changes nothing
}

void DeclareHexEdit(TScriptLibrary& lib) {
  lib.AddType("TXHexEditChangeEvent", "procedure(Sender: TObject; Data: byte; Offset: integer)");
  TClassDef& hex = lib.AddClass("TXHexEdit", "TCustomControl");
  const TClassDef* cls = &hex;
  auto he = [](THostCall& c) { return static_cast<TXHexEdit*>(c.Self); };
  hex.AddProperty(
      "OnChange", "TXHexEditChangeEvent",
      [he](THostCall& c) {
        const auto* adapter = he(c)->OnChange.target<TChangeAdapter>();
        const bool ours = adapter && adapter->Callback.Owner() == &c.Vm;
        c.Result = TValue::Proc(ours ? adapter->Callback.ProcIndex() : -1);
      },
      [he, cls](THostCall& c) {
        TXHexEdit* e = he(c);
        const auto* adapter = e->OnChange.target<TChangeAdapter>();
        auto previous = adapter ? adapter->Previous : e->OnChange;
        TScriptCallback cb = c.Vm.MakeCallback(c.Arg(0));
        if (cb.Assigned())
          e->OnChange = TChangeAdapter{std::move(previous), cb, cls};
        else
          e->OnChange = std::move(previous);
      });
}

} // namespace

void DeclareFastScriptApi(TScriptLibrary& lib, TScriptApi& api) {
  // The engine's standard classes the functions take and give.
  DeclareStandardControls(lib);

  AddMessageBoxConstants(lib);
  AddApiFunctions(lib, api, TApiHost::FastScript, false);
  DeclareDevice(lib);
  DeclareHexEdit(lib);
  AddApiFunctions(lib, api, TApiHost::FastScript, true);
}

} // namespace kv::script
