// The enumerations and constants scripts see are the program's own: every
// name has the C++ value, and no C++ value is missing from the script's type.
// A value inserted in the middle of a C++ enum, or one added without its
// script name, fails here instead of shifting user scripts' ordinals.
#include <string>
#include <utility>
#include <vector>

#include "devices/devinfo.h"
#include "link/errcodes.h"
#include "scriptfixture.h"

namespace {

using TNamed = std::pair<std::string, long>;

class ScriptEnums : public TScriptFixture {
protected:
  // Each expression's value as the script computes it, one line each.
  std::vector<std::string> Values(const std::vector<std::string>& expressions) {
    std::string src = "begin\n";
    for (const std::string& e : expressions)
      src += "  AddMsg(IntToStr(" + e + "));\n";
    EXPECT_TRUE(Run(src + "end.")) << ErrorLine();
    return ScriptLines();
  }
  // Every name has its value, and the type's last ordinal is the C++ one.
  void ExpectEnum(const std::string& type, const std::vector<TNamed>& names, long count) {
    SCOPED_TRACE(type);
    std::vector<std::string> expressions{"Ord(High(" + type + "))"};
    std::vector<std::string> expected{std::to_string(count - 1)};
    for (const auto& [name, value] : names) {
      expressions.push_back("Ord(" + name + ")");
      expected.push_back(std::to_string(value));
    }
    const std::vector<std::string> got = Values(expressions);
    ASSERT_EQ(got.size(), expected.size());
    EXPECT_EQ(got[0], expected[0]) << type << " in scripts ends elsewhere than the C++ enum";
    for (std::size_t i = 1; i < got.size(); ++i)
      EXPECT_EQ(got[i], expected[i]) << names[i - 1].first;
  }
};

TEST_F(ScriptEnums, ResultsAndModulesHaveTheirCppOrdinals) {
  std::vector<TNamed> results, modules;
  for (int r = 0; r < TaskResultCount; ++r)
    results.push_back({TaskResultName(static_cast<TTaskResult>(r)), r});
  for (int m = 0; m < ModuleCount; ++m)
    modules.push_back({ModuleName(static_cast<TModule>(m)), m});
  ExpectEnum("TTaskResult", results, TaskResultCount);
  ExpectEnum("TModule", modules, ModuleCount);
  ExpectEnum("TIOStatus", {{"iosBuzy", iosBuzy}, {"iosReady", iosReady}, {"iosError", iosError}},
             iosError + 1);
  ExpectEnum("TIOCommand", {{"iocRead", iocRead}, {"iocWrite", iocWrite}}, iocWrite + 1);
}

TEST_F(ScriptEnums, OperationsHaveTheirCppOrdinals) {
  ExpectEnum("TE2Operation",
             {{"oprBlank", oprBlank},
              {"oprRead", oprRead},
              {"oprProgram", oprProgram},
              {"oprVerify", oprVerify},
              {"oprErase", oprErase},
              {"oprReadReg", oprReadReg},
              {"oprSaveReg", oprSaveReg},
              {"oprTestConnection", oprTestConnection},
              {"oprEmul", oprEmul},
              {"oprAutoBaudRate", oprAutoBaudRate},
              {"oprReadPrReg", oprReadPrReg},
              {"oprWritePrReg", oprWritePrReg},
              {"oprClearPrReg", oprClearPrReg},
              {"oprBDMLockoutDisable", oprBDMLockoutDisable},
              {"oprBDMLockoutEnable", oprBDMLockoutEnable},
              {"oprReadConfigReg", oprReadConfigReg},
              {"oprProgramConfigReg", oprProgramConfigReg},
              {"oprFuseBitsRead", oprFuseBitsRead},
              {"oprFuseBitsProgram", oprFuseBitsProgram},
              {"oprLockBitsRead", oprLockBitsRead},
              {"oprLockBitsProgram", oprLockBitsProgram},
              {"oprDisableProtection", oprDisableProtection}},
             E2OperationCount);
}

// The group and option bits are constants: each script name has the C++ bit.
TEST_F(ScriptEnums, GroupAndOptionBitsHaveTheirCppValues) {
  const std::vector<TNamed> bits = {{"oAllDev", oAllDev},
                                    {"oI2CDev", oI2CDev},
                                    {"oMicrowireDev", oMicrowireDev},
                                    {"oSPIDev", oSPIDev},
                                    {"oMotorolaMCU", oMotorolaMCU},
                                    {"oPICs", oPICs},
                                    {"oEEPROMMisc", oEEPROMMisc},
                                    {"oHCS", oHCS},
                                    {"oAllEEPROMs", oAllEEPROMs},
                                    {"oFlash29", oFlash29},
                                    {"oEEPROM28", oEEPROM28},
                                    {"oEPROM27", oEPROM27},
                                    {"oNecMCU", oNecMCU},
                                    {"oNSCMCU", oNSCMCU},
                                    {"oExit", oExit},
                                    {"oAtmelMCU", oAtmelMCU},
                                    {"oHide", oHide},
                                    {"oTMSMCU", oTMSMCU},
                                    {"oSTMCU", oSTMCU},
                                    {"oMonitor", oMonitor},
                                    {"oRead", oRead},
                                    {"oWrite", oWrite},
                                    {"oErase", oErase},
                                    {"oEmul", oEmul},
                                    {"oReadRom", oReadRom},
                                    {"oEEPROM", oEEPROM},
                                    {"oCalibration", oCalibration},
                                    {"oCodeProtect", oCodeProtect},
                                    {"oDeviceGroup", oDeviceGroup},
                                    {"oFlash", oFlash},
                                    {"oReset_Positive", oReset_Positive},
                                    {"oLockBits1", oLockBits1},
                                    {"oLockBits2", oLockBits2},
                                    {"oLockBits3", oLockBits3},
                                    {"oLockBitsWriteOnly", oLockBitsWriteOnly},
                                    {"oFuseBits", oFuseBits},
                                    {"oPageProgram", oPageProgram},
                                    {"oChipErase", oChipErase},
                                    {"oBDMLockoutDisable", oBDMLockoutDisable},
                                    {"oBDMEERemapped", oBDMEERemapped},
                                    {"oVer1", oVer1},
                                    {"oEE1DIV", oEE1DIV},
                                    {"OEE2DIV", OEE2DIV},
                                    {"oTestConnection", oTestConnection},
                                    {"oNoOscillator", oNoOscillator},
                                    {"oNoAutoBaud", oNoAutoBaud},
                                    {"oEndProgRequired", oEndProgRequired},
                                    {"oNoAllMemory", oNoAllMemory}};
  std::vector<std::string> names, expected;
  for (const auto& [name, value] : bits) {
    names.push_back(name);
    expected.push_back(std::to_string(value));
  }
  const std::vector<std::string> got = Values(names);
  ASSERT_EQ(got.size(), expected.size());
  for (std::size_t i = 0; i < got.size(); ++i)
    EXPECT_EQ(got[i], expected[i]) << names[i];
}

} // namespace
