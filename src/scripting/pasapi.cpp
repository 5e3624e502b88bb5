#include "scripting/pasapi.h"

#include "devices/devbase.h"
#include "devices/devicepage.h"
#include "editor/xhexedit.h"
#include "link/errcodes.h"
#include "scripting/apibind.h"
#include "scripting/engine/library.h"
#include "scripting/engine/vm.h"
#include "scripting/scriptapi.h"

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

void DeclareControls(TScriptLibrary& lib) {
  DeclareStandardControls(lib);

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
  std::vector<std::string> modules;
  for (int i = 0; i < ModuleCount; ++i)
    modules.push_back(ModuleName(static_cast<TModule>(i)));
  lib.AddType("TModule", EnumText(modules));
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
  AddSelectDeviceEvent(lib, device);
}

} // namespace

void DeclarePasScriptApi(TScriptLibrary& lib, TScriptApi& api) {
  DeclareControls(lib);
  DeclareDeviceTypes(lib);
  AddApiFunctions(lib, api, TApiHost::Pascal, false);
  lib.AddVariable("InputForm", "TForm");
  lib.AddVariable("Application", "TApplication");
  lib.AddVariable("Self", "TForm");
  AddApiFunctions(lib, api, TApiHost::Pascal, true);
  AddMessageBoxConstants(lib);
}

} // namespace kv::script
