#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

#include "shell/appservices.h"

// Services of kvprog-cli: message lines on stdout as they come; questions
// answered by --yes, asked on the terminal, or refused when stdin is not one.
class TConsoleServices : public TAppServices {
public:
  TConsoleServices(bool assumeYes, bool quiet, std::FILE* out = stdout, std::FILE* err = stderr);

  void AddMessage(const std::string& text) override;
  void ReplaceLastMessage(const std::string& text) override;
  void ClearMessages() override {}
  void AddError() override { ++Errors; }
  TAnswer AskYesNo(const std::string& title, const std::string& text) override;
  TAnswer AskYesNoCancel(const std::string& title, const std::string& text) override;
  void ShowInformation(const std::string& title, const std::string& text) override;
  void ShowWarning(const std::string& title, const std::string& text) override;

  // The task dialog as a progress bar on the error stream, drawn only when
  // that stream is a terminal and not quiet. The finished dialog's pause is
  // not waited for.
  void TaskShow(const std::string& deviceName, const std::string& rangeText) override;
  void TaskStatus(const std::string& text) override;
  void TaskProgressBounds(int minimum, int maximum) override;
  void TaskProgress(int position) override;
  void TaskHide() override;

  // The clock of the task's tick and of the bar's time: the virtual module's
  // when one runs (the bar then moves as a real module would move it).
  std::function<std::uint64_t()> Clock;
  std::uint64_t NowMs() override { return Clock ? Clock() : TAppServices::NowMs(); }

  // When the current task was shown, on Clock.
  std::uint64_t TaskStartedMs() const { return TaskStartMs; }

  int ErrorCount() const { return Errors; }
  // The last message line (a production log keeps an operation's result line).
  const std::string& LastMessage() const { return Last; }
  // The page a headless script works on (kvprog-cli run --page).
  TDevicePage* ActivePage = nullptr;
  TDevicePage* GetActiveProgrammerPage() override { return ActivePage; }
  // Overrides the terminal test (tests draw into a file).
  void SetDrawProgress(bool draw) { DrawProgress = draw; }
  // One line of the bar: "[####      ]  40% status".
  static std::string ProgressLine(int minimum, int maximum, int position, const std::string& status,
                                  int width = 30);

private:
  void DrawBar();
  TAnswer Ask(const std::string& title, const std::string& text, bool withCancel);

  bool AssumeYes;
  bool Quiet;
  std::FILE* Out;
  std::FILE* Err;
  int Errors = 0;
  std::string Last;
  bool DrawProgress = false;
  bool BarShown = false;
  bool BarDrawn = false; // during the current task
  std::uint64_t TaskStartMs = 0;
  int Minimum = 0, Maximum = 0, Position = 0;
  std::string Status;
};

// The program's '\r' line breaks as the terminal's.
std::string ConsoleText(const std::string& text);
