#pragma once

// Ctrl+C and SIGTERM during a device command: the first asks the running
// operation to stop at its next block (the family then switches the target
// off and releases the pins), the command logs and gives back what it took
// and exits with ExitInterrupted. A second signal ends the process at once.
constexpr int ExitInterrupted = 130;

// Installs the handlers for the life of the object (the session's services
// turn the flag into the task's Cancel); the previous handlers come back after.
class TInterruptGuard {
public:
  TInterruptGuard();
  ~TInterruptGuard();
  TInterruptGuard(const TInterruptGuard&) = delete;
  TInterruptGuard& operator=(const TInterruptGuard&) = delete;
};

// True once SIGINT or SIGTERM arrived.
bool CliInterrupted();
