#include "cliinterrupt.h"

#include <csignal>

namespace {

volatile std::sig_atomic_t Interrupted = 0;
struct sigaction OldInt, OldTerm;

void OnSignal(int signal) {
  if (Interrupted) {
    // The user insists: no more waiting for the operation.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
    return;
  }
  Interrupted = 1;
}

} // namespace

TInterruptGuard::TInterruptGuard() {
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, &OldInt);
  sigaction(SIGTERM, &action, &OldTerm);
}

TInterruptGuard::~TInterruptGuard() {
  sigaction(SIGINT, &OldInt, nullptr);
  sigaction(SIGTERM, &OldTerm, nullptr);
}

bool CliInterrupted() {
  return Interrupted != 0;
}
