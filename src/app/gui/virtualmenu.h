#pragma once

class TGuiSession;
class TMainForm;

// The "Virtual Module" menu of kvprog --virtual: plug and unplug the virtual
// module, choose its personality and inject faults, so that every path can be
// tried without hardware.
void AddVirtualModuleMenu(TMainForm& mainForm, TGuiSession& session);
// Sets the menu's jumper J1 (closed: 5 V supply), saying so when it changes.
void FitVirtualJumper(TMainForm& mainForm, bool closed);

#include <string>

// The faults the "Inject Fault" dialog lists: the module's, then the parts'
// ("part:NAME"), as kvprog-cli --help lists them.
std::string VirtualFaultHelp();
