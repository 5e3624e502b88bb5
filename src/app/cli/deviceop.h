#pragma once

// The options of the device commands (read, program, verify, blank, erase)
// as the command line fills them, for whatever else runs one of them: a job
// file's run builds these and goes through the same operation.

#include <string>
#include <utility>
#include <vector>

#include "clicontext.h"
#include "production.h"

class TDevice;

enum class TDeviceOp { Read, Program, Verify, Blank, Erase };

struct TDeviceOpOptions {
  std::string Device;
  std::string File;
  bool ModifiedOnly = false;
  bool Raw = false;
  std::string Format; // --format hex|srec|raw
  bool NoVerify = false;
  bool AllowZeroRead = false;
  std::vector<std::pair<std::string, std::string>> Panel; // option, value as given
  TProductionOptions Production;
  // Every check made before the module is touched, then stop: nothing is
  // opened, written or logged.
  bool CheckOnly = false;
};

// One operation as its command runs it; the exit status.
int RunDeviceOperation(TCliContext& ctx, TDeviceOp op, const TDeviceOpOptions& o);

// The panel options (power, area, areas, osc, baud, security, range), in the order applied.
std::vector<std::string> PanelOptionNames();

// A panel option the device's panel refuses: its name, and why.
struct TPanelOptionError {
  std::string Option;
  std::string Value;
  bool Missing = false; // the panel has no such input (else the value was refused)
  std::string Text;
};
// Sets `panel` on a page of the device as the operation would; false with the
// first option refused.
bool CheckPanelOptions(TDevice& device,
                       const std::vector<std::pair<std::string, std::string>>& panel,
                       TPanelOptionError& error);
