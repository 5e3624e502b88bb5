#include "scripting/pasapi.h"

#include "devices/devbase.h"
#include "devices/devicepage.h"
#include "editor/xhexedit.h"
#include "families/panel.h"
#include "link/errcodes.h"
#include "scripting/engine/library.h"
#include "scripting/engine/vm.h"
#include "scripting/inputformmodel.h"
#include "scripting/scriptapi.h"
#include "shell/appservices.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kv::script {

namespace {

TValue FromByteSet(const TByteSet& s) {
  std::uint64_t bits[4] = {0, 0, 0, 0};
  for (int i = 0; i < 256; ++i)
    if (s.Contains(i)) bits[i / 64] |= std::uint64_t(1) << (i % 64);
  return SetFromBits(bits);
}

TByteSet ToByteSet(const TValue& v) {
  std::uint64_t bits[4];
  SetToBits(v, bits);
  TByteSet s;
  for (int i = 0; i < 256; ++i)
    if (bits[i / 64] >> (i % 64) & 1) s.Include(i);
  return s;
}

// One field of the description record: its script type and how a value
// moves between the record and the script.
struct TField {
  std::string Name, Type;
  std::function<TValue(const TDevInfo&)> Get;
  std::function<void(TDevInfo&, const TValue&)> Set;
};

template <class T> TField IntField(const char* name, const char* type, T TDevInfo::*m) {
  return {name, type, [m](const TDevInfo& d) { return TValue::Int(static_cast<int64_t>(d.*m)); },
          [m](TDevInfo& d, const TValue& v) { d.*m = static_cast<T>(v.I); }};
}
TField StrField(const char* name, std::string TDevInfo::*m) {
  return {name, "string", [m](const TDevInfo& d) { return TValue::Str(d.*m); },
          [m](TDevInfo& d, const TValue& v) { d.*m = v.AsString(); }};
}
TField SetField(const char* name, const char* type, TByteSet TDevInfo::*m) {
  return {name, type, [m](const TDevInfo& d) { return FromByteSet(d.*m); },
          [m](TDevInfo& d, const TValue& v) { d.*m = ToByteSet(v); }};
}

// The record's fields in their order.
const std::vector<TField>& Fields() {
  static const std::vector<TField> fields = {
      StrField("DevClass", &TDevInfo::DevClass),
      StrField("ID", &TDevInfo::ID),
      StrField("Name", &TDevInfo::Name),
      StrField("InheritedDevName", &TDevInfo::InheritedDevName),
      IntField("e2len", "byte", &TDevInfo::e2len),
      IntField("e2cap", "cardinal", &TDevInfo::e2cap),
      IntField("e2org", "byte", &TDevInfo::e2org),
      StrField("Descr", &TDevInfo::Descr),
      SetField("e2Opr", "TE2Opr", &TDevInfo::e2Opr),
      SetField("GroupFilter", "TDevGroup", &TDevInfo::GroupFilter),
      SetField("DevFilter", "TDevGroup", &TDevInfo::DevFilter),
      IntField("e2Tw", "cardinal", &TDevInfo::e2Tw),
      IntField("e2Tc", "cardinal", &TDevInfo::e2Tc),
      IntField("e2Tera", "cardinal", &TDevInfo::e2Tera),
      IntField("e2Tfw", "cardinal", &TDevInfo::e2Tfw),
      IntField("e2Tres", "cardinal", &TDevInfo::e2Tres),
      IntField("e2Start", "cardinal", &TDevInfo::e2Start),
      IntField("MemCap", "cardinal", &TDevInfo::MemCap),
      IntField("prStart", "cardinal", &TDevInfo::prStart),
      IntField("prCap", "cardinal", &TDevInfo::prCap),
      IntField("confStart", "cardinal", &TDevInfo::confStart),
      IntField("idStart", "cardinal", &TDevInfo::idStart),
      IntField("idCap", "cardinal", &TDevInfo::idCap),
      IntField("calibrStart", "cardinal", &TDevInfo::calibrStart),
      IntField("BPSector", "word", &TDevInfo::BPSector),
      IntField("XFreq", "cardinal", &TDevInfo::XFreq),
      IntField("SoftProtectA1", "cardinal", &TDevInfo::SoftProtectA1),
      IntField("SoftProtectA2", "cardinal", &TDevInfo::SoftProtectA2),
      IntField("ConfigOption", "word", &TDevInfo::ConfigOption),
      IntField("Pin7", "byte", &TDevInfo::Pin7),
      IntField("Alg", "integer", &TDevInfo::Alg),
      IntField("Package", "byte", &TDevInfo::Package),
      IntField("I2CSlave", "byte", &TDevInfo::I2CSlave),
      IntField("Settings", "word", &TDevInfo::Settings),
      IntField("ResetTime0", "word", &TDevInfo::ResetTime0),
      IntField("ResetTime1", "word", &TDevInfo::ResetTime1),
      IntField("PowerSetupTime", "word", &TDevInfo::PowerSetupTime),
      IntField("EEWC", "word", &TDevInfo::EEWC),
      IntField("LockBitsOption", "word", &TDevInfo::LockBitsOption),
      IntField("FuseBitsOption", "word", &TDevInfo::FuseBitsOption),
      IntField("ChipEraseAlg", "word", &TDevInfo::ChipEraseAlg),
      IntField("TMS_WDRST", "byte", &TDevInfo::TMS_WDRST),
      IntField("TMS_WDPrescaleAdr", "byte", &TDevInfo::TMS_WDPrescaleAdr),
      IntField("TMS_WDPrescaleData", "byte", &TDevInfo::TMS_WDPrescaleData),
  };
  return fields;
}

TValue RecordFromInfo(const TDevInfo& info) {
  const auto& fields = Fields();
  TValue rec = NewAgg(fields.size(), true);
  auto* a = static_cast<TAggCell*>(rec.H);
  for (std::size_t i = 0; i < fields.size(); ++i)
    a->Items[i] = fields[i].Get(info);
  return rec;
}

TDevInfo InfoFromRecord(const TValue& rec) {
  TDevInfo info;
  const auto& fields = Fields();
  const auto* a = static_cast<const TAggCell*>(rec.H);
  if (!a) return info;
  for (std::size_t i = 0; i < fields.size() && i < a->Items.size(); ++i)
    fields[i].Set(info, a->Items[i]);
  return info;
}

std::string EnumText(const std::vector<std::string>& names) {
  std::string text = "( ";
  for (std::size_t i = 0; i < names.size(); ++i)
    text += (i ? ", " : "") + names[i];
  return text + " )";
}

// What a script-set OnSelectDevice keeps: the callback, so reading the
// property gives the same procedure back.
std::map<const TDevice*, TScriptCallback>& SelectCallbacks() {
  static std::map<const TDevice*, TScriptCallback> callbacks;
  return callbacks;
}

struct TApplicationObj {
  std::string Title = "Korvane Device Programmer";
};

void DeclareControls(TScriptLibrary& lib) {
  lib.AddType("TNotifyEvent", "procedure(Sender: TObject)");
  lib.AddClass("TPersistent", "TObject");
  lib.AddClass("TComponent", "TPersistent");
  lib.AddClass("TControl", "TComponent");
  lib.AddClass("TWinControl", "TControl");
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
        if (!cb.Assigned()) {
          b->OnClick = nullptr;
          return;
        }
        const TClassDef* cls = &button;
        // The script's handler replaces the family's: the button is the script's now.
        b->OnClick = [cb, b, cls] { cb.Invoke({NewObject(b, cls, false)}); };
      });
  button.AddMethod("Procedure Click", [btn](THostCall& c) { btn(c)->Click(); });
  lib.AddClass("TScrollingWinControl", "TWinControl");
  TClassDef& form = lib.AddClass("TForm", "TScrollingWinControl");
  (void)form;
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

  // The buffer and the actions of a device, read-mostly.
  TClassDef& hex = lib.AddClass("TXHexEdit", "TObject");
  auto he = [](THostCall& c) { return static_cast<TXHexEdit*>(c.Self); };
  hex.AddMethod("Function GetByte( Offset : integer) : byte",
                [he](THostCall& c) { c.SetInt(he(c)->GetByte(static_cast<int32_t>(c.Int(0)))); });
  hex.AddMethod("Procedure SetByte( Offset : integer; Value : byte)", [he](THostCall& c) {
    he(c)->SetByte(static_cast<int32_t>(c.Int(0)), static_cast<uint8_t>(c.Int(1)));
  });
  hex.AddProperty("DataSize", "integer", [he](THostCall& c) { c.SetInt(he(c)->DataSize()); }, {});
  TClassDef& action = lib.AddClass("TDevAction", "TObject");
  auto da = [](THostCall& c) { return static_cast<TDevAction*>(c.Self); };
  action.AddProperty("Caption", "string", [da](THostCall& c) { c.SetStr(da(c)->Caption); }, {});
  action.AddProperty("ProcName", "string", [da](THostCall& c) { c.SetStr(da(c)->ProcName); }, {});
  action.AddProperty("ScriptName", "string", [da](THostCall& c) { c.SetStr(da(c)->ScriptName); },
                     {});
  action.AddProperty("FileName", "string", [da](THostCall& c) { c.SetStr(da(c)->FileName); }, {});
  action.AddMethod("Procedure Execute", [da](THostCall& c) { da(c)->Execute(); });
  TClassDef& actions = lib.AddClass("TDevActionList", "TObject");
  auto dl = [](THostCall& c) { return static_cast<TDevActionList*>(c.Self); };
  actions.AddProperty("Count", "integer", [dl](THostCall& c) { c.SetInt(dl(c)->Count()); }, {});
  actions.AddIndexedProperty(
      "Actions", "integer", "TDevAction",
      [dl, &action](THostCall& c) {
        const int64_t i = c.Int(0);
        if (i < 0 || i >= dl(c)->Count()) throw TScriptError("List index out of bounds");
        c.Result = NewObject((*dl(c))[static_cast<int>(i)], &action, false);
      },
      {}, true);
  actions.AddMethod("Function IndexOfCaption( Caption : string) : integer",
                    [dl](THostCall& c) { c.SetInt(dl(c)->IndexOfCaption(c.Str(0))); });
}

void DeclareDeviceTypes(TScriptLibrary& lib) {
  const char* groups[] = {"oAllDev",      "oI2CDev",  "oMicrowireDev", "oSPIDev",
                          "oMotorolaMCU", "oPICs",    "oEEPROMMisc",   "oHCS",
                          "oAllEEPROMs",  "oFlash29", "oEEPROM28",     "oEPROM27",
                          "oNecMCU",      "oNSCMCU",  "oExit",         "oAtmelMCU",
                          "oHide",        "oTMSMCU",  "oSTMCU"};
  for (int i = 0; i < static_cast<int>(std::size(groups)); ++i)
    lib.AddConstant(groups[i], "LongWord", TValue::Int(i));
  const char* options[] = {"oMonitor",        "oRead",         "oWrite",      "oErase",
                           "oEmul",           "oReadRom",      "oEEPROM",     "oCalibration",
                           "oCodeProtect",    "oDeviceGroup",  "oFlash",      "oReset_Positive",
                           "oLockBits1",      "oLockBits2",    "oLockBits3",  "oLockBitsWriteOnly",
                           "oFuseBits",       "oPageProgram",  "oChipErase",  "oBDMLockoutDisable",
                           "oBDMEERemapped",  "oVer1",         "oEE1DIV",     "OEE2DIV",
                           "oTestConnection", "oNoOscillator", "oNoAutoBaud", "oEndProgRequired",
                           "oNoAllMemory"};
  for (int i = 0; i < static_cast<int>(std::size(options)); ++i)
    lib.AddConstant(options[i], "LongWord", TValue::Int(i));
  lib.AddType("TModule", "( tmNone, tmMotorola, tmEEPROM, tmEEPROM_MIS, tmScope, tmPulse, tmNec, "
                         "tmKVBoot, tmCR16, tmAtmel, tmPIC, tmTMS, tmST, tmTMS2 )");
  lib.AddType("TIOStatus", "( iosBuzy, iosReady, iosError )");
  lib.AddType("TIOCommand", "( iocRead, iocWrite )");
  std::vector<std::string> results;
  for (int i = 0; i < TaskResultCount; ++i)
    results.push_back(TaskResultName(static_cast<TTaskResult>(i)));
  lib.AddType("TTaskResult", EnumText(results));
  lib.AddType("TE2Opr", "set of byte");
  lib.AddType("TE2Operation",
              "( oprBlank, oprRead, oprProgram, oprVerify, oprErase, oprReadReg, oprSaveReg, "
              "oprTestConnection, oprEmul, oprAutoBaudRate, oprReadPrReg, oprWritePrReg, "
              "oprClearPrReg, oprBDMLockoutDisable, oprBDMLockoutEnable, oprReadConfigReg, "
              "oprProgramConfigReg, oprFuseBitsRead, oprFuseBitsProgram, oprLockBitsRead, "
              "oprLockBitsProgram, oprDisableProtection )");
  lib.AddType("TDevGroup", "set of byte");
  std::string record = "record ";
  for (const TField& f : Fields())
    record += f.Name + ": " + f.Type + "; ";
  lib.AddType("TDevInfo", record + "end");

  TClassDef& device = lib.AddClass("TDevice", "TObject");
  lib.AddType("TSelectDeviceEvent",
              "Procedure ( Device : TDevice; ProgrammerTab, ConnectionsTab : TWinControl)");
  auto dev = [](THostCall& c) { return static_cast<TDevice*>(c.Self); };
  for (const TField& f : Fields()) {
    auto get = f.Get;
    auto set = f.Set;
    device.AddProperty(
        f.Name, f.Type, [dev, get](THostCall& c) { c.Result = get(*dev(c)); },
        [dev, set](THostCall& c) { set(*dev(c), c.Arg(0)); });
  }
  const TClassDef* page = lib.FindClass("TProgrammerPage");
  device.AddProperty(
      "HepPage", "TForm",
      [dev, page](THostCall& c) { c.Result = NewObject(dev(c)->HepPage, page, false); }, {});
  const TClassDef* hex = lib.FindClass("TXHexEdit");
  device.AddProperty(
      "XHexEdit", "TXHexEdit",
      [dev, hex](THostCall& c) { c.Result = NewObject(dev(c)->XHexEdit, hex, false); }, {});
  const TClassDef* actions = lib.FindClass("TDevActionList");
  device.AddProperty("DevActionList", "TDevActionList",
                     [dev, actions](THostCall& c) {
                       c.Result = NewObject(dev(c)->DevActionList.get(), actions, false);
                     },
                     {});

  device.Destroy = [](void* p) { delete static_cast<TDevice*>(p); };
  device.AddConstructor("Constructor Create( DevInfo : TDevInfo)", [](THostCall& c) {
    c.Result = NewObject(new TDevice(InfoFromRecord(c.Arg(0))), c.Class, true);
  });
  device.AddMethod("Function SetupRead : boolean",
                   [dev](THostCall& c) { c.SetBool(dev(c)->SetupRead()); });
  device.AddMethod("Function SetupWrite : boolean",
                   [dev](THostCall& c) { c.SetBool(dev(c)->SetupWrite()); });
  device.AddMethod("Procedure SetModule( HepPage : TForm)", [dev, page](THostCall& c) {
    const TValue& arg = c.Arg(0);
    if (ObjectPtr(arg) && ObjectClass(arg) != page)
      throw TScriptError("SetModule needs a programmer page");
    dev(c)->SetModule(static_cast<TDevicePage*>(ObjectPtr(arg)));
  });
  device.AddMethod("Procedure EnterModule( Sender : TObject)",
                   [dev](THostCall& c) { dev(c)->EnterModule(nullptr); });
  device.AddMethod("Procedure ExitModule( Sender : TObject)",
                   [dev](THostCall& c) { dev(c)->ExitModule(nullptr); });
  device.AddMethod("Function GetDevInfo : TDevInfo",
                   [dev](THostCall& c) { c.Result = RecordFromInfo(dev(c)->GetDevInfo()); });
  device.AddMethod("Procedure SetDevInfo( DevInfo : TDevInfo)",
                   [dev](THostCall& c) { dev(c)->SetDevInfo(InfoFromRecord(c.Arg(0))); });
  // The operations run through the panel of the device's page, inside the task runner.
  auto op = [dev](const char* caption) {
    return [dev, caption](THostCall& c) {
      c.SetInt(TScriptApi::RunDeviceOperation(*dev(c), caption));
    };
  };
  device.AddMethod("Function ProgramDev : TTaskResult", op("Program"));
  device.AddMethod("Function DeviceProgram : TTaskResult", op("Program"));
  device.AddMethod("Function DeviceRead : TTaskResult", op("Read"));
  device.AddMethod("Function DeviceVerify : TTaskResult", op("Verify"));
  device.AddMethod("Function DeviceBlankCheck : TTaskResult", op("Blank Check"));
  device.AddMethod("Procedure DeviceSettings( Sender : TObject)",
                   [dev](THostCall& c) { dev(c)->DeviceSettings(nullptr); });
  device.AddMethod("Procedure DeviceConfigRegister( Sender : TObject)",
                   [dev](THostCall& c) { dev(c)->DeviceConfigRegister(nullptr); });
  device.AddMethod("Procedure DeviceFuseBits( Sender : TObject)",
                   [dev](THostCall& c) { dev(c)->DeviceFuseBits(nullptr); });
  device.AddMethod("Procedure DeviceLockBits( Sender : TObject)",
                   [dev](THostCall& c) { dev(c)->DeviceLockBits(nullptr); });
  device.AddMethod(
      "Procedure OnDevActionClick( Sender : TObject; DevAction : TDevAction; Script : string)",
      [dev](THostCall& c) {
        auto* action = static_cast<TDevAction*>(ObjectPtr(c.Arg(1)));
        dev(c)->OnDevActionClick(dev(c)->DevActionList.get(), action, c.Str(2));
      });
  const TClassDef* winControl = lib.FindClass("TWinControl");
  const TClassDef* deviceClass = &device;
  device.AddProperty(
      "OnSelectDevice", "TSelectDeviceEvent",
      [dev](THostCall& c) {
        auto it = SelectCallbacks().find(dev(c));
        c.Result = TValue::Proc(it == SelectCallbacks().end() ? -1 : it->second.ProcIndex());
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

} // namespace

void DeclarePasScriptApi(TScriptLibrary& lib, TScriptApi& api) {
  DeclareControls(lib);
  DeclareDeviceTypes(lib);
  TScriptApi* a = &api;
  const TClassDef* deviceClass = lib.FindClass("TDevice");
  const TClassDef* buttonClass = lib.FindClass("TButton");

  lib.AddFunction("procedure HideDeviceOrGroup( DeviceOrGroupName: string );",
                  [a](THostCall& c) { a->HideDeviceOrGroup(c.Str(0)); });
  lib.AddFunction("procedure ShowDeviceOrGroup( DeviceOrGroupName: string );",
                  [a](THostCall& c) { a->ShowDeviceOrGroup(c.Str(0)); });
  lib.AddFunction("function AddDeviceGroup( GroupName, Description: string ): boolean;",
                  [a](THostCall& c) { c.SetBool(a->AddDeviceGroup(c.Str(0), c.Str(1))); });
  lib.AddFunction(
      "function AddDevice( DeviceName, Description, GroupName, InheritedDeviceName: string ): "
      "boolean;",
      [a](THostCall& c) { c.SetBool(a->AddDevice(c.Str(0), c.Str(1), c.Str(2), c.Str(3))); });
  lib.AddFunction("function AddAction( Caption, ProcName, DeviceName: string ): boolean;",
                  [a](THostCall& c) { c.SetBool(a->AddAction(c.Str(0), c.Str(1), c.Str(2))); });
  lib.AddFunction("function GetDevice( DeviceName: string; var DevBase: TDevice ): boolean;",
                  [a, deviceClass](THostCall& c) {
                    TDevice* d = a->GetDevice(c.Str(0));
                    c.SetBool(d != nullptr);
                    if (d) c.Arg(1) = NewObject(d, deviceClass, false);
                  });
  lib.AddFunction("function ProgramDevice: boolean;",
                  [a](THostCall& c) { c.SetBool(a->ProgramDevice()); });
  lib.AddFunction("function ReadDevice: boolean;",
                  [a](THostCall& c) { c.SetBool(a->ReadDevice()); });
  lib.AddFunction("function VerifyDevice: boolean;",
                  [a](THostCall& c) { c.SetBool(a->VerifyDevice()); });
  lib.AddFunction("function BlankCheckDevice: boolean;",
                  [a](THostCall& c) { c.SetBool(a->BlankCheckDevice()); });
  lib.AddFunction(
      "function MsgBox( Text, Caption: string; Flags: integer ): integer;",
      [a](THostCall& c) { c.SetInt(a->MsgBox(c.Str(0), c.Str(1), static_cast<int>(c.Int(2)))); });
  lib.AddFunction("procedure AddMsg( Text: string );", [a](THostCall& c) { a->AddMsg(c.Str(0)); });
  lib.AddFunction("procedure ClearMsgs;", [a](THostCall&) { a->ClearMsgs(); });
  lib.AddFunction("function GetKVSPSerialNumber: string;",
                  [a](THostCall& c) { c.SetStr(a->GetKVSPSerialNumber()); });
  lib.AddFunction("procedure RefreshHexEdit;", [a](THostCall&) { a->RefreshHexEdit(); });
  lib.AddFunction("function GetByteHexEdit( Offset: integer ): byte;",
                  [a](THostCall& c) { c.SetInt(a->GetByteHexEdit(static_cast<int>(c.Int(0)))); });
  lib.AddFunction(
      "function GetWordHexEdit( Offset: integer; SwapByteOrder: boolean ): word;",
      [a](THostCall& c) { c.SetInt(a->GetWordHexEdit(static_cast<int>(c.Int(0)), c.Bool(1))); });
  lib.AddFunction(
      "function GetDWordHexEdit( Offset: integer; SwapByteOrder: boolean ): cardinal;",
      [a](THostCall& c) { c.SetInt(a->GetDWordHexEdit(static_cast<int>(c.Int(0)), c.Bool(1))); });
  lib.AddFunction("procedure SetByteHexEdit( Offset: integer; Value: Byte );", [a](THostCall& c) {
    a->SetByteHexEdit(static_cast<int>(c.Int(0)), static_cast<std::uint8_t>(c.Int(1)));
  });
  lib.AddFunction(
      "procedure SetWordHexEdit( Offset: integer; Value: word; SwapByteOrder: boolean );",
      [a](THostCall& c) {
        a->SetWordHexEdit(static_cast<int>(c.Int(0)), static_cast<std::uint32_t>(c.Int(1)),
                          c.Bool(2));
      });
  lib.AddFunction(
      "procedure SetDWordHexEdit( Offset: integer; Value: cardinal; SwapByteOrder: boolean );",
      [a](THostCall& c) {
        a->SetDWordHexEdit(static_cast<int>(c.Int(0)), static_cast<std::uint32_t>(c.Int(1)),
                           c.Bool(2));
      });
  lib.AddFunction("function GetSizeHexEdit: integer;",
                  [a](THostCall& c) { c.SetInt(a->GetSizeHexEdit()); });
  lib.AddFunction("procedure SetProgramModifiedOnly( Value: boolean );",
                  [a](THostCall& c) { a->SetProgramModifiedOnly(c.Bool(0)); });
  lib.AddFunction(
      "function SetProgramRange( StartVal, EndVal: integer ): boolean;", [a](THostCall& c) {
        c.SetBool(a->SetProgramRange(static_cast<int>(c.Int(0)), static_cast<int>(c.Int(1))));
      });
  lib.AddFunction("function SelectEEPROMRange: boolean;",
                  [a](THostCall& c) { c.SetBool(a->SelectEEPROMRange()); });
  lib.AddFunction("function SelectAllMemoryRange: boolean;",
                  [a](THostCall& c) { c.SetBool(a->SelectAllMemoryRange()); });
  lib.AddFunction("function SetHC08SecurityBytes(SecBytes: string): boolean;",
                  [a](THostCall& c) { c.SetBool(a->SetHC08SecurityBytes(c.Str(0))); });
  lib.AddFunction("function SetHC08Baud( Baud_Hz: string ): boolean;",
                  [a](THostCall& c) { c.SetBool(a->SetHC08Baud(c.Str(0))); });
  lib.AddFunction("function GetButton( Caption: string ): TButton", [a, buttonClass](THostCall& c) {
    c.Result = NewObject(a->GetButton(c.Str(0)), buttonClass, false);
  });
  lib.AddFunction(
      "function IntToHex( Value: Integer; Digits: Integer ): string;",
      [](THostCall& c) { c.SetStr(TScriptApi::IntToHex(c.Int(0), static_cast<int>(c.Int(1)))); });
  lib.AddFunction("procedure SetProductInfo( ProductName, Description: string );",
                  [a](THostCall& c) { a->SetProductInfo(c.Str(0), c.Str(1)); });
  lib.AddFunction("function InBox( Caption, EditLabel: string; var Value: string ): boolean;",
                  [a](THostCall& c) {
                    std::string value = c.Str(2);
                    const bool ok = a->InBox(c.Str(0), c.Str(1), value);
                    if (ok) c.Arg(2) = TValue::Str(value);
                    c.SetBool(ok);
                  });
  lib.AddVariable("InputForm", "TForm");
  lib.AddVariable("Application", "TApplication");
  lib.AddVariable("Self", "TForm");
  lib.AddFunction(
      "function AddOpenFileAction( Caption, DeviceName, FileName: string ): boolean;",
      [a](THostCall& c) { c.SetBool(a->AddOpenFileAction(c.Str(0), c.Str(1), c.Str(2))); });
  lib.AddFunction("function OpenFile( FileName: string ): boolean;",
                  [a](THostCall& c) { c.SetBool(a->OpenFile(c.Str(0))); });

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

void* ApplicationObject() {
  static TApplicationObj app;
  return &app;
}

} // namespace kv::script
