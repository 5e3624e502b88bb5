#include "scripting/apibind.h"

#include "devices/devbase.h"
#include "families/panel.h"
#include "scripting/engine/library.h"
#include "scripting/engine/types.h"
#include "scripting/engine/vm.h"
#include "scripting/inputformmodel.h"
#include "scripting/scriptapi.h"
#include "shell/appservices.h"

#include <cctype>
#include <map>
#include <stdexcept>

namespace kv::script {

namespace {

using TImpl = void (*)(TScriptApi&, const TScriptLibrary&, THostCall&);

int IntArg(THostCall& c, int i) {
  return static_cast<int>(c.Int(i));
}

// The program's functions, each once: its name, its declaration in each
// host (the texts scripts and the completion list see) and its
// implementation. The order is the declaration order of both hosts; "late"
// ones come after the host's own classes.
struct TApiFunction {
  const char* Name;
  const char* Pascal;
  const char* FastScript;
  TImpl Impl;
  bool Late = false;
};

const TApiFunction kApiFunctions[] = {
    {"HideDeviceOrGroup", "procedure HideDeviceOrGroup( DeviceOrGroupName: string );",
     "procedure HideDeviceOrGroup( DeviceOrGroupName: string )",
     [](TScriptApi& a, const TScriptLibrary&, THostCall& c) { a.HideDeviceOrGroup(c.Str(0)); }},
    {"ShowDeviceOrGroup", "procedure ShowDeviceOrGroup( DeviceOrGroupName: string );",
     "procedure ShowDeviceOrGroup( DeviceOrGroupName: string )",
     [](TScriptApi& a, const TScriptLibrary&, THostCall& c) { a.ShowDeviceOrGroup(c.Str(0)); }},
    {"AddDeviceGroup", "function AddDeviceGroup( GroupName, Description: string ): boolean;",
     "function AddDeviceGroup( GroupName, Description: string ): boolean",
     [](TScriptApi& a, const TScriptLibrary&, THostCall& c) {
       c.SetBool(a.AddDeviceGroup(c.Str(0), c.Str(1)));
     }},
    {"AddDevice",
     "function AddDevice( DeviceName, Description, GroupName, InheritedDeviceName: string ): "
     "boolean;",
     "function AddDevice( DeviceName, Description, GroupName, InheritedDeviceName: string ): "
     "boolean",
     [](TScriptApi& a, const TScriptLibrary&, THostCall& c) {
       c.SetBool(a.AddDevice(c.Str(0), c.Str(1), c.Str(2), c.Str(3)));
     }},
    {"AddAction", "function AddAction( Caption, ProcName, DeviceName: string ): boolean;",
     "function AddAction( Caption, ProcName, DeviceName: string ): boolean",
     [](TScriptApi& a, const TScriptLibrary&, THostCall& c) {
       c.SetBool(a.AddAction(c.Str(0), c.Str(1), c.Str(2)));
     }},
    {"GetDevice", "function GetDevice( DeviceName: string; var DevBase: TDevice ): boolean;",
     "function GetDevice( DeviceName: string; var DevBase: TDevice ): boolean",
     [](TScriptApi& a, const TScriptLibrary& lib, THostCall& c) {
       TDevice* d = a.GetDevice(c.Str(0));
       c.SetBool(d != nullptr);
       // Not found: the variable keeps what it held.
       if (d) c.Arg(1) = NewObject(d, lib.FindClass("TDevice"), false);
     }},
    {"ProgramDevice", "function ProgramDevice: boolean;", "function ProgramDevice: boolean",
     [](TScriptApi& a, const TScriptLibrary&, THostCall& c) { c.SetBool(a.ProgramDevice()); }},
    {"ReadDevice", "function ReadDevice: boolean;", "function ReadDevice: boolean",
     [](TScriptApi& a, const TScriptLibrary&, THostCall& c) { c.SetBool(a.ReadDevice()); }},
    {"VerifyDevice", "function VerifyDevice: boolean;", "function VerifyDevice: boolean",
     [](TScriptApi& a, const TScriptLibrary&, THostCall& c) { c.SetBool(a.VerifyDevice()); }},
    {"BlankCheckDevice", "function BlankCheckDevice: boolean;",
     "function BlankCheckDevice: boolean",
     [](TScriptApi& a, const TScriptLibrary&, THostCall& c) { c.SetBool(a.BlankCheckDevice()); }},
    {"MsgBox", "function MsgBox( Text, Caption: string; Flags: integer ): integer;",
     "function MsgBox( Text, Caption: string; Flags: integer ): integer",
     [](TScriptApi& a, const TScriptLibrary&, THostCall& c) {
       c.SetInt(a.MsgBox(c.Str(0), c.Str(1), IntArg(c, 2)));
     }},
    {"AddMsg", "procedure AddMsg( Text: string );", "procedure AddMsg( Text: string )",
     [](TScriptApi& a, const TScriptLibrary&, THostCall& c) { a.AddMsg(c.Str(0)); }},
    {"ClearMsgs", "procedure ClearMsgs;", "procedure ClearMsgs",
     [](TScriptApi& a, const TScriptLibrary&, THostCall&) { a.ClearMsgs(); }},
    {"GetKVSPSerialNumber", "function GetKVSPSerialNumber: string;",
     "function GetKVSPSerialNumber: string",
     [](TScriptApi& a, const TScriptLibrary&, THostCall& c) { c.SetStr(a.GetKVSPSerialNumber()); }},
    {"RefreshHexEdit", "procedure RefreshHexEdit;", "procedure RefreshHexEdit",
     [](TScriptApi& a, const TScriptLibrary&, THostCall&) { a.RefreshHexEdit(); }},
    {"GetByteHexEdit", "function GetByteHexEdit( Offset: integer ): byte;",
     "function GetByteHexEdit( Offset: integer ): byte",
     [](TScriptApi& a, const TScriptLibrary&, THostCall& c) {
       c.SetInt(a.GetByteHexEdit(IntArg(c, 0)));
     }},
    {"GetWordHexEdit", "function GetWordHexEdit( Offset: integer; SwapByteOrder: boolean ): word;",
     "function GetWordHexEdit( Offset: integer; SwapByteOrder: boolean ): word",
     [](TScriptApi& a, const TScriptLibrary&, THostCall& c) {
       c.SetInt(a.GetWordHexEdit(IntArg(c, 0), c.Bool(1)));
     }},
    {"GetDWordHexEdit",
     "function GetDWordHexEdit( Offset: integer; SwapByteOrder: boolean ): cardinal;",
     "function GetDWordHexEdit( Offset: integer; SwapByteOrder: boolean ): cardinal",
     [](TScriptApi& a, const TScriptLibrary&, THostCall& c) {
       c.SetInt(a.GetDWordHexEdit(IntArg(c, 0), c.Bool(1)));
     }},
    {"SetByteHexEdit", "procedure SetByteHexEdit( Offset: integer; Value: Byte );",
     "procedure SetByteHexEdit( Offset: integer; Value: Byte )",
     [](TScriptApi& a, const TScriptLibrary&, THostCall& c) {
       a.SetByteHexEdit(IntArg(c, 0), static_cast<std::uint8_t>(c.Int(1)));
     }},
    {"SetWordHexEdit",
     "procedure SetWordHexEdit( Offset: integer; Value: word; SwapByteOrder: boolean );",
     "procedure SetWordHexEdit( Offset: integer; Value: word; SwapByteOrder: boolean )",
     [](TScriptApi& a, const TScriptLibrary&, THostCall& c) {
       a.SetWordHexEdit(IntArg(c, 0), static_cast<std::uint32_t>(c.Int(1)), c.Bool(2));
     }},
    {"SetDWordHexEdit",
     "procedure SetDWordHexEdit( Offset: integer; Value: cardinal; SwapByteOrder: boolean );",
     "procedure SetDWordHexEdit( Offset: integer; Value: cardinal; SwapByteOrder: boolean )",
     [](TScriptApi& a, const TScriptLibrary&, THostCall& c) {
       a.SetDWordHexEdit(IntArg(c, 0), static_cast<std::uint32_t>(c.Int(1)), c.Bool(2));
     }},
    {"GetSizeHexEdit", "function GetSizeHexEdit: integer;", "function GetSizeHexEdit: integer",
     [](TScriptApi& a, const TScriptLibrary&, THostCall& c) { c.SetInt(a.GetSizeHexEdit()); }},
    {"SetProgramModifiedOnly", "procedure SetProgramModifiedOnly( Value: boolean );",
     "procedure SetProgramModifiedOnly( Value: boolean )",
     [](TScriptApi& a, const TScriptLibrary&, THostCall& c) {
       a.SetProgramModifiedOnly(c.Bool(0));
     }},
    {"SetProgramRange", "function SetProgramRange( StartVal, EndVal: integer ): boolean;",
     "function SetProgramRange( StartVal, EndVal: integer ): boolean",
     [](TScriptApi& a, const TScriptLibrary&, THostCall& c) {
       c.SetBool(a.SetProgramRange(IntArg(c, 0), IntArg(c, 1)));
     }},
    {"SelectEEPROMRange", "function SelectEEPROMRange: boolean;",
     "function SelectEEPROMRange: boolean",
     [](TScriptApi& a, const TScriptLibrary&, THostCall& c) { c.SetBool(a.SelectEEPROMRange()); }},
    {"SelectAllMemoryRange", "function SelectAllMemoryRange: boolean;",
     "function SelectAllMemoryRange: boolean",
     [](TScriptApi& a, const TScriptLibrary&, THostCall& c) {
       c.SetBool(a.SelectAllMemoryRange());
     }},
    {"SetHC08SecurityBytes", "function SetHC08SecurityBytes(SecBytes: string): boolean;",
     "function SetHC08SecurityBytes(SecBytes: string): boolean;",
     [](TScriptApi& a, const TScriptLibrary&, THostCall& c) {
       c.SetBool(a.SetHC08SecurityBytes(c.Str(0)));
     }},
    {"SetHC08Baud", "function SetHC08Baud( Baud_Hz: string ): boolean;",
     "function SetHC08Baud( Baud_Hz: string ): boolean;",
     [](TScriptApi& a, const TScriptLibrary&, THostCall& c) {
       c.SetBool(a.SetHC08Baud(c.Str(0)));
     }},
    {"IntToHex", "function IntToHex( Value: Integer; Digits: Integer ): string;",
     "function IntToHex( Value: Integer; Digits: Integer ): string",
     [](TScriptApi&, const TScriptLibrary&, THostCall& c) {
       c.SetStr(TScriptApi::IntToHex(c.Int(0), IntArg(c, 1)));
     }},
    {"SetProductInfo", "procedure SetProductInfo( ProductName, Description: string );",
     "procedure SetProductInfo( ProductName, Description: string )",
     [](TScriptApi& a, const TScriptLibrary&, THostCall& c) {
       a.SetProductInfo(c.Str(0), c.Str(1));
     }},
    {"InBox", "function InBox( Caption, EditLabel: string; var Value: string ): boolean;",
     "function InBox( Caption, EditLabel: string; var Value: string ): boolean",
     [](TScriptApi& a, const TScriptLibrary&, THostCall& c) {
       std::string value = c.Str(2);
       const bool ok = a.InBox(c.Str(0), c.Str(1), value);
       // Cancel leaves the variable as it was.
       if (ok) c.Arg(2) = TValue::Str(value);
       c.SetBool(ok);
     }},
    {"GetButton", "function GetButton( Caption: string ): TButton",
     "function GetButton( Caption: string ): TButton",
     [](TScriptApi& a, const TScriptLibrary& lib, THostCall& c) {
       c.Result = NewObject(a.GetButton(c.Str(0)), lib.FindClass("TButton"), false);
     }},
    {"AddOpenFileAction",
     "function AddOpenFileAction( Caption, DeviceName, FileName: string ): boolean;",
     "function AddOpenFileAction( Caption, DeviceName, FileName: string ): boolean",
     [](TScriptApi& a, const TScriptLibrary&, THostCall& c) {
       c.SetBool(a.AddOpenFileAction(c.Str(0), c.Str(1), c.Str(2)));
     },
     true},
    {"OpenFile", "function OpenFile( FileName: string ): boolean;",
     "function OpenFile( FileName: string ): boolean",
     [](TScriptApi& a, const TScriptLibrary&, THostCall& c) { c.SetBool(a.OpenFile(c.Str(0))); },
     true},
};

// The routine's name in a declaration text such as "function AddDevice( ...".
std::string UpperName(const std::string& declaration) {
  std::size_t i = 0;
  const auto word = [&] {
    while (i < declaration.size() && std::isspace(static_cast<unsigned char>(declaration[i])))
      ++i;
    std::string w;
    while (i < declaration.size() &&
           (std::isalnum(static_cast<unsigned char>(declaration[i])) || declaration[i] == '_'))
      w += static_cast<char>(std::toupper(static_cast<unsigned char>(declaration[i++])));
    return w;
  };
  const std::string first = word();
  return first == "FUNCTION" || first == "PROCEDURE" ? word() : first;
}

// A script's OnClick handler; its type tells it from the family's own.
struct TScriptClick {
  TScriptCallback Callback;
  TPanelButton* Button;
  const TClassDef* Class;
  std::function<void()> Own; // the handler it stands in for
  void operator()() const { Callback.Invoke({NewObject(Button, Class, false)}); }
};

struct TApplicationObj {
  std::string Title = "Korvane Device Programmer";
};

// What a script-set OnSelectDevice keeps: the callback, so reading the
// property gives the same procedure back.
std::map<const TDevice*, TScriptCallback>& SelectCallbacks() {
  static std::map<const TDevice*, TScriptCallback> callbacks;
  return callbacks;
}

} // namespace

void AddApiFunctions(TScriptLibrary& lib, TScriptApi& api, TApiHost host, bool late) {
  TScriptApi* a = &api;
  const TScriptLibrary* l = &lib;
  for (const TApiFunction& f : kApiFunctions) {
    if (f.Late != late) continue;
    const std::string declaration = host == TApiHost::Pascal ? f.Pascal : f.FastScript;
    // a declaration naming another routine would call the wrong implementation
    std::string name = f.Name;
    for (char& ch : name)
      ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    if (UpperName(declaration) != name)
      throw std::logic_error(std::string("the declaration of ") + f.Name +
                             " names another routine: " + declaration);
    const TImpl impl = f.Impl;
    lib.AddFunction(declaration, [impl, a, l](THostCall& c) { impl(*a, *l, c); });
  }
}

void AddMessageBoxConstants(TScriptLibrary& lib) {
  const std::pair<const char*, int> constants[] = {{"MB_OK", 0},
                                                   {"MB_OKCANCEL", 1},
                                                   {"MB_ABORTRETRYIGNORE", 2},
                                                   {"MB_YESNOCANCEL", 3},
                                                   {"MB_YESNO", 4},
                                                   {"MB_RETRYCANCEL", 5},
                                                   {"MB_ICONHAND", 16},
                                                   {"MB_ICONQUESTION", 32},
                                                   {"MB_ICONEXCLAMATION", 48},
                                                   {"MB_ICONASTERISK", 64},
                                                   {"MB_USERICON", 128},
                                                   {"MB_ICONWARNING", 48},
                                                   {"MB_ICONERROR", 16},
                                                   {"MB_ICONINFORMATION", 64},
                                                   {"MB_ICONSTOP", 16},
                                                   {"IDOK", 1},
                                                   {"IDCANCEL", 2},
                                                   {"IDABORT", 3},
                                                   {"IDRETRY", 4},
                                                   {"IDIGNORE", 5},
                                                   {"IDYES", 6},
                                                   {"IDNO", 7}};
  for (const auto& [name, value] : constants)
    lib.AddConstant(name, "integer", TValue::Int(value));
}

void DeclareStandardControls(TScriptLibrary& lib) {
  lib.AddType("TNotifyEvent", "procedure(Sender: TObject)");
  lib.AddClass("TPersistent", "TObject");
  lib.AddClass("TComponent", "TPersistent");
  lib.AddClass("TControl", "TComponent");
  lib.AddClass("TWinControl", "TControl");
  lib.AddClass("TCustomControl", "TWinControl");
  TClassDef& button = lib.AddClass("TButton", "TWinControl");
  auto btn = [](THostCall& c) { return static_cast<TPanelButton*>(c.Self); };
  button.AddProperty(
      "Caption", "string", [btn](THostCall& c) { c.SetStr(btn(c)->Caption); },
      [btn](THostCall& c) { btn(c)->Caption = c.Str(0); });
  button.AddProperty(
      "Enabled", "boolean", [btn](THostCall& c) { c.SetBool(btn(c)->Enabled); },
      [btn](THostCall& c) { btn(c)->Enabled = c.Bool(0); });
  button.AddProperty(
      "Visible", "boolean", [btn](THostCall& c) { c.SetBool(btn(c)->Visible); },
      [btn](THostCall& c) { btn(c)->Visible = c.Bool(0); });
  button.AddProperty(
      "OnClick", "TNotifyEvent", [](THostCall& c) { c.Result = TValue::Proc(-1); },
      [btn, &button](THostCall& c) {
        TScriptCallback cb = c.Vm.MakeCallback(c.Arg(0));
        TPanelButton* b = btn(c);
        const TScriptClick* scripted = b->OnClick.target<TScriptClick>();
        // The button's own handler, kept while a script's stands in for it.
        std::function<void()> own = scripted ? scripted->Own : b->OnClick;
        if (!cb.Assigned()) {
          // nil gives the button its own handler back.
          b->OnClick = std::move(own);
          return;
        }
        b->OnClick = TScriptClick{cb, b, &button, std::move(own)};
      });
  button.AddMethod("Procedure Click", [btn](THostCall& c) { btn(c)->Click(); });
  lib.AddClass("TScrollingWinControl", "TWinControl");
  lib.AddClass("TForm", "TScrollingWinControl");
  lib.AddClass("TProgrammerPage", "TForm");
  TClassDef& input = lib.AddClass("TInputForm", "TForm");
  auto in = [](THostCall& c) { return static_cast<TInputFormModel*>(c.Self); };
  input.AddProperty(
      "Caption", "string", [in](THostCall& c) { c.SetStr(in(c)->Caption); },
      [in](THostCall& c) { in(c)->Caption = c.Str(0); });
  input.AddProperty(
      "EditLabel", "string", [in](THostCall& c) { c.SetStr(in(c)->EditLabel); },
      [in](THostCall& c) { in(c)->EditLabel = c.Str(0); });
  input.AddProperty(
      "Text", "string", [in](THostCall& c) { c.SetStr(in(c)->Text); },
      [in](THostCall& c) { in(c)->Text = c.Str(0); });
  TClassDef& app = lib.AddClass("TApplication", "TComponent");
  app.AddProperty(
      "Title", "string",
      [](THostCall& c) { c.SetStr(static_cast<TApplicationObj*>(c.Self)->Title); },
      [](THostCall& c) { static_cast<TApplicationObj*>(c.Self)->Title = c.Str(0); });
  app.AddMethod("Procedure ProcessMessages", [](THostCall&) { Services().ProcessMessages(); });
}

void AddSelectDeviceEvent(TScriptLibrary& lib, TClassDef& device) {
  const TClassDef* winControl = lib.FindClass("TWinControl");
  const TClassDef* deviceClass = &device;
  auto dev = [](THostCall& c) { return static_cast<TDevice*>(c.Self); };
  device.AddProperty(
      "OnSelectDevice", "TSelectDeviceEvent",
      [dev](THostCall& c) {
        auto it = SelectCallbacks().find(dev(c));
        // Another engine's procedure means nothing to this one.
        const bool ours = it != SelectCallbacks().end() && it->second.Owner() == &c.Vm;
        c.Result = TValue::Proc(ours ? it->second.ProcIndex() : -1);
      },
      [dev, winControl, deviceClass](THostCall& c) {
        TDevice* d = dev(c);
        TScriptCallback cb = c.Vm.MakeCallback(c.Arg(0));
        if (!cb.Assigned()) {
          SelectCallbacks().erase(d);
          d->OnSelectDevice = nullptr;
          return;
        }
        SelectCallbacks()[d] = cb;
        d->OnSelectDevice = [cb, winControl, deviceClass](TDevice* device, void* programmer,
                                                          void* connections) {
          if (!cb.Invoke({NewObject(device, deviceClass, false),
                          NewObject(programmer, winControl, false),
                          NewObject(connections, winControl, false)}))
            Services().AddMessage("OnSelectDevice: " + cb.Error().Text);
        };
      });
}

void* ApplicationObject() {
  static TApplicationObj app;
  return &app;
}

} // namespace kv::script
