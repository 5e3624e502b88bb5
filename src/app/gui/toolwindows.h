#pragma once

#include <QPointer>

#include "tools/pintools.h"

class TMainForm;
class THwTestForm;
class TPulseGenForm;
class TSelfTestForm;
class TVoltmeterForm;

// The measurement tools' windows: made once and reused, so each keeps its
// selections while the program runs. Binds the Tools menu's commands and the
// connection panel's "Voltmeter" button, and lets a self-test opened with no
// module run the start-up search.
class TToolWindows {
public:
  explicit TToolWindows(TMainForm& mainForm);
  ~TToolWindows();
  TToolWindows(const TToolWindows&) = delete;
  TToolWindows& operator=(const TToolWindows&) = delete;

  void ShowHardwareTest();
  // The Tools menu resets the captions to P1..P9; a device page passes its own.
  void ShowVoltmeter(const TPinCaptions& captions);
  void ShowPulseGenerator();

  QPointer<THwTestForm> HardwareTest;
  QPointer<TSelfTestForm> SelfTest;
  QPointer<TVoltmeterForm> Voltmeter;
  QPointer<TPulseGenForm> PulseGenerator;

private:
  TMainForm& MainForm;
};
