#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "link/usbinterface.h"

// One step of the self-test.
struct TTestPat {
  std::uint8_t Kind; // 0 prompt, 1 pin pattern, 3 programmer identification
  const char* Title;
  std::uint8_t P1Code;
  std::array<std::uint8_t, 6> Logic; // P2, P3, P4, P6, P7, P8
  std::uint8_t P9;
  std::uint8_t ExpectedLevels;
  std::array<float, 16> Limits; // min, max of P1, P2, P3, P4, P6, P7, P8, P9
  std::int32_t Settle;          // ms
};

constexpr std::uint8_t TestPrompt = 0, TestPins = 1, TestIdentify = 3;
extern const std::array<TTestPat, 16> SelfTestSteps;

// The self-test: runs the step table and writes the report line by line.
class TSelfTest {
public:
  // Finds and installs a module when the link is closed; true when found.
  std::function<bool()> Connect;
  // Waits for a key during a prompt; false when the window closed, which
  // ends the run.
  std::function<bool(const TTestPat& step)> WaitKey;
  // Each report line as it is added.
  std::function<void(const std::string&)> OnLine;

  std::vector<std::string> Lines;
  int Failures = 0;
  bool Finished = false; // a pin-pattern step has run: the window may close
  bool Aborted = false;

  void Run();

  // The limit check of a pin-pattern step: the result line and one line per
  // pin outside its limits (inclusive); true when all eight are inside.
  static bool CheckLimits(const TTestPat& step, const TPinResults& results, std::uint8_t levels,
                          std::vector<std::string>& lines);

private:
  void Add(const std::string& line);
  bool RunPins(const TTestPat& step);
  bool RunIdentify();
};
