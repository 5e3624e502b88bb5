#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "clicontext.h"
#include "shell/consoleservices.h"

// The console services of a command: a Ctrl+C reaches the running task as
// its Cancel, at the next block it reports.
// With Paced, a task on the virtual module takes as long as on a real one.
class TCliServices : public TConsoleServices {
public:
  using TConsoleServices::TConsoleServices;
  void ProcessMessages() override { Poll(); }
  void TaskToFront() override { Poll(); }
  void TaskShow(const std::string& deviceName, const std::string& rangeText) override;
  // The panel's line on stdout as it is; a transport error number gets its
  // meaning on stderr.
  void AddMessage(const std::string& text) override;

  bool Paced = false;

private:
  void Poll();
  std::uint64_t RealStartMs = 0; // the host's clock when the task was shown
};

class TSelectedDriver;
class TUsbBackend;
class TUsbDriver;
class TVirtualModule;
class TVirtualSocket;
struct TSocketPartDesc;

// What a command needs around it: the console services, the USB driver (the
// virtual module with --virtual, else libusb), the connection list probed and
// the link's transport errors worded as the message panel words them. With
// --module or --serial the session sees that one module only.
class TCliSession {
public:
  explicit TCliSession(TCliContext& ctx);
  ~TCliSession();
  TCliSession(const TCliSession&) = delete;
  TCliSession& operator=(const TCliSession&) = delete;

  // False (with a message on stderr, exit code set) when the options are bad.
  bool Ready() const { return IsReady; }
  TVirtualModule* VirtualModule() const { return Module.get(); }
  TCliServices& Console() { return ConsoleServices; }

  // Virtual module only: puts a part for the device in the module's socket,
  // holding --target-image when given (erased otherwise). False with a reason.
  bool InsertTarget(const TSocketPartDesc& partDesc, std::string& error);
  // Finds and initialises the module as the program does at start. False with
  // the exit code when there is none (the search's lines on stdout, what to
  // check on stderr) or it cannot be used.
  bool OpenModule(int& exitCode);
  // Writes the part's contents to --target-dump when asked; false with a reason.
  bool DumpTarget(std::string& error);
  // The pod's serial number once OpenModule identified it ("0123ABCD"), else empty.
  std::string ModuleSerialText() const;
  // Why the module chosen with --module or --serial could not be had.
  const std::string& FailureText() const { return Failure; }

private:
  // Narrows the driver to the module --module or --serial names; false (with a
  // message and the exit code) when there is none.
  bool SelectModule();
  bool ArmFaults();

  TCliContext& Ctx;
  TCliServices ConsoleServices;
  TServicesScope Scope;
  std::unique_ptr<TUsbBackend> Backend;
  std::unique_ptr<TUsbDriver> Driver;
  std::unique_ptr<TSelectedDriver> Selected; // over Driver, with a module chosen
  std::optional<std::uint32_t> WantedSerial;
  std::optional<std::uint32_t> Identified; // the pod's serial number after OpenModule
  std::string Failure;
  std::shared_ptr<TVirtualModule> Module;
  std::unique_ptr<TVirtualSocket> Socket;
  std::vector<std::string> PartFaults; // "part:" faults, armed once the part is in
  bool IsReady = false;
};
