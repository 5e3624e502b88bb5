#include "toolwindows.h"

#include "devices/connection.h"
#include "families/ui/hc05bconframeview.h"
#include "shell/ui/mainwin.h"
#include "tools/ui/hwtestform.h"
#include "tools/ui/pulsegenform.h"
#include "tools/ui/selftestform.h"
#include "tools/ui/voltmeterform.h"

TToolWindows::TToolWindows(TMainForm& mainForm) : MainForm(mainForm) {
  HardwareTest = new THwTestForm(&MainForm);
  SelfTest = new TSelfTestForm(HardwareTest);
  Voltmeter = new TVoltmeterForm(&MainForm);
  PulseGenerator = new TPulseGenForm(&MainForm);
  HardwareTest->OpenSelfTest = [this] { SelfTest->exec(); };
  TSelfTestForm::ModuleSearch = StartUpSearch;

  auto& actions = MainForm.Actions();
  actions["HardwareTestAction"].Bind([this](void*) { ShowHardwareTest(); });
  actions["VoltmeterAction"].Bind([this](void*) { ShowVoltmeter(DefaultPinCaptions); });
  actions["PulseGenAction"].Bind([this](void*) { ShowPulseGenerator(); });
  THC05BConFrameView::OpenVoltmeter = [this](const TPinCaptions& names) { ShowVoltmeter(names); };
}

TToolWindows::~TToolWindows() {
  THC05BConFrameView::OpenVoltmeter = nullptr;
  TSelfTestForm::ModuleSearch = nullptr;
  for (const char* name : {"HardwareTestAction", "VoltmeterAction", "PulseGenAction"})
    MainForm.Actions()[name].Unbind();
  // The window may be gone first (it owns the forms); otherwise they go now.
  delete PulseGenerator;
  delete Voltmeter;
  delete HardwareTest; // with the self-test it holds
}

void TToolWindows::ShowHardwareTest() {
  HardwareTest->exec();
}

void TToolWindows::ShowVoltmeter(const TPinCaptions& captions) {
  // Showing the window clears its P9 box.
  Voltmeter->SetCaptions(captions);
  Voltmeter->exec();
}

void TToolWindows::ShowPulseGenerator() {
  PulseGenerator->exec();
}
