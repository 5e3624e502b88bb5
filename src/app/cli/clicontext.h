#pragma once

#include <string>
#include <vector>

namespace CLI {
class App;
}

// Exit statuses of kvprog-cli.
constexpr int ExitOk = 0;
constexpr int ExitFailure = 1;  // the device or module reported a failure
constexpr int ExitUsage = 2;    // usage or input error
constexpr int ExitNoModule = 3; // no module was found

// Options shared by every command, filled by CLI11 before a command runs.
struct TCliContext {
  int Virtual = 0;          // how many virtual modules (--virtual=N); 0: the modules on USB
  std::string ModuleName;   // --module EZUSB-n: the one module this process uses
  std::string ModuleSerial; // --serial XXXXXXXX: the same, chosen by the pod's serial number
  bool Yes = false;
  bool Quiet = false;
  std::string TargetImage;
  std::string TargetDump;
  std::string TargetEeprom; // the part's separate EEPROM space
  std::string TargetEepromDump;
  std::vector<std::string> Faults;
  std::string Signal;    // the virtual scope input
  int TargetOscKHz = 0;  // the virtual part's crystal (0: the device's)
  std::string Jumper;    // --jumper J1=open|closed (virtual module; default closed, 5 V)
  bool RealTime = false; // --realtime: the virtual module takes a real part's time
  int ExitCode = ExitOk;
};

class TDeviceList;
// The registry every command uses: the catalogue, then the devices of the
// device scripts in the folder given with --devscripts (imported once).
TDeviceList& CliDeviceList();
void SetCliDevScriptFolder(const std::string& folder);
// Seconds a device script may run at import (--devscript-time-limit; 0: none).
double& CliDevScriptTimeLimit();
class TDevice;
// A device by its identifier or its name, ignoring case; nullptr when none.
TDevice* FindCliDevice(const std::string& key);
// The devices' identifiers and names, for completion.
std::vector<std::string> CliDeviceWords();
// The --area values the device's panel takes (none when it has no area choice).
std::vector<std::string> CliAreaWords(const std::string& device);
// "kvprog-cli: TEXT" on stderr; returns `code`.
int CliFail(const std::string& text, int code = ExitUsage);

// Each group of commands lives in its own unit and registers itself here.
void AddModuleCommands(CLI::App& app, TCliContext& ctx);   // info, pins, modules
void AddFileCommands(CLI::App& app, TCliContext& ctx);     // convert, crc
void AddDeviceCommands(CLI::App& app, TCliContext& ctx);   // devices
void AddDeviceOpCommands(CLI::App& app, TCliContext& ctx); // read, program, verify, blank, erase
void AddScriptCommands(CLI::App& app, TCliContext& ctx);   // run
void AddToolCommands(CLI::App& app, TCliContext& ctx); // scope, pulse, voltmeter, hwtest, selftest
void AddMcuCommands(CLI::App& app, TCliContext& ctx);  // test-connection, config, autobaud
void AddLogCommands(CLI::App& app, TCliContext& ctx);  // log export
void AddJobCommands(CLI::App& app, TCliContext& ctx);  // job run, job check

// The --fault grammar, for --help.
std::string FaultGrammarHelp();
