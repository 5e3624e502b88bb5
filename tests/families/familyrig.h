#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "devices/socketpart.h"
#include "devices/connection.h"
#include "devices/devlist.h"
#include "devices/taskexec.h"
#include "editor/xhexedit.h"
#include "families/e2mem.h"
#include "families/e2memframe.h"
#include "families/familyclasses.h"
#include "families/framedpage.h"
#include "sim/commandgroup.h"
#include "sim/fault.h"
#include "sim/pinmodel.h"
#include "sim/virtualsocket.h"
#include "support/virtuallink.h"

// Passes frames on to the group's firmware and keeps each command word with
// its count byte, so a test can see the exchanges a family makes.
class TRecordingGroup : public TCommandGroup {
public:
  explicit TRecordingGroup(std::shared_ptr<TCommandGroup> inner) : Inner(std::move(inner)) {}
  struct TEntry {
    std::uint16_t Command;
    std::uint8_t Count;
    std::uint32_t Address;
    bool operator==(const TEntry&) const = default;
  };
  std::vector<TEntry> Log;
  using TRequest = std::array<std::uint8_t, 64>;
  std::vector<TRequest> Requests; // whole, in order
  std::uint8_t Execute(TFirmwareContext& fw, const std::uint8_t* request,
                       std::uint8_t* reply) override {
    TRequest copy{};
    std::copy_n(request, copy.size(), copy.begin());
    Requests.push_back(copy);
    Log.push_back(
        {static_cast<std::uint16_t>(request[0] | (request[1] << 8)), request[7],
         static_cast<std::uint32_t>(request[3] | (request[4] << 8) | (request[5] << 16))});
    return Inner->Execute(fw, request, reply);
  }
  void Restart(TFirmwareContext& fw) override { Inner->Restart(fw); }
  static std::uint16_t Command(const TRequest& r) {
    return static_cast<std::uint16_t>(r[0] | (r[1] << 8));
  }
  // The whole requests of one command.
  std::vector<TRequest> Of(std::uint16_t command) const {
    std::vector<TRequest> out;
    for (const auto& r : Requests)
      if (Command(r) == command) out.push_back(r);
    return out;
  }
  std::vector<std::uint16_t> Commands() const {
    std::vector<std::uint16_t> out;
    for (const auto& r : Requests)
      out.push_back(Command(r));
    return out;
  }
  // The count bytes of one command's requests.
  std::vector<int> Counts(std::uint16_t command) const {
    std::vector<int> out;
    for (const auto& r : Of(command))
      out.push_back(r[7]);
    return out;
  }
  // The commands of the log other than the connect frame.
  std::vector<TEntry> Blocks(std::uint16_t connect) const {
    std::vector<TEntry> blocks;
    for (const auto& e : Log)
      if (e.Command != connect) blocks.push_back(e);
    return blocks;
  }

private:
  std::shared_ptr<TCommandGroup> Inner;
};

// A programmer page over the virtual module, as the program has one at start
// (module found and initialised), with a device attached and a fresh part for
// it in the virtual socket, erased unless loaded. Usable as an object made for
// one device (table tests) or through TFamilyTest as a fixture.
class TFamilyRig {
public:
  TVirtualLink V;
  std::shared_ptr<TVirtualModule> Module;
  std::unique_ptr<TVirtualSocket> Socket;
  std::unique_ptr<TDeviceList> List = CreateDeviceList();
  TXHexEdit Buffer;
  TFramedPage Page;
  TDevice* Device = nullptr;
  TE2MEM* Dev = nullptr; // the same entry when it is a serial memory

  TFamilyRig() {
    Link().Close();
    Link().CurrentModule = tmNone;
    Module = V.Plug();
    StartLink();
    EXPECT_TRUE(FindModule());
    EXPECT_EQ(Link().InitModule(), trSuccess);
    TaskForm().ProgramConfirmation = false;
    // The family tests look at a program on its own; the harness and the
    // verify-after tests switch the check back on.
    TaskForm().VerifyAfterProgram = false;
    Page.XHexEdit1 = &Buffer;
    Socket = std::make_unique<TVirtualSocket>(*Module);
  }
  explicit TFamilyRig(const std::string& id) : TFamilyRig() { Use(id); }
  ~TFamilyRig() {
    if (Device) Device->DetachPage(&Page);
    Link().Close();
    Link().CurrentModule = tmNone;
    Link().OnError = nullptr;
    UsbDriver().OnDeviceChange = nullptr;
    TaskForm().ProgramConfirmation = true;
    TaskForm().VerifyAfterProgram = true;
  }
  TFamilyRig(const TFamilyRig&) = delete;
  TFamilyRig& operator=(const TFamilyRig&) = delete;

  // Attaches the entry to the page, on an empty buffer as a new page has, and
  // puts its part in the socket.
  // `id` is an identifier, or a name where two entries share one.
  void Use(const std::string& id) {
    Buffer.SetLastIndex(-1);
    Device = List->FindByID(id);
    for (int i = 0; !Device && i < List->Count(); ++i)
      if ((*List)[i]->Name == id) Device = (*List)[i];
    ASSERT_NE(Device, nullptr) << id;
    Dev = dynamic_cast<TE2MEM*>(Device);
    // Its protocol module runs, as after the first operation, so the
    // device's own calls can be made directly.
    if (Device->Module != tmNone) {
      EXPECT_EQ(Link().LoadModule(Device->Module), trSuccess);
    }
    Page.AttachDevice(Device);
    std::string error;
    ASSERT_TRUE(Socket->Insert(SocketPartOf(*Device), error)) << error;
    V.Rec.Reset();
  }
  // Puts a recorder in front of the socket's firmware of `group`.
  TRecordingGroup& Record(std::uint8_t group) {
    for (auto& [g, handler] : Socket->Current().Groups)
      if (g == group) {
        Recorder = std::make_shared<TRecordingGroup>(handler);
        Module->RegisterGroup(group, Recorder);
      }
    return *Recorder;
  }
  std::shared_ptr<TRecordingGroup> Recorder;
  // Arms a fault of the part in the socket by name.
  void Fault(const std::string& name) {
    std::string error;
    ASSERT_TRUE(Socket->AddFault(name, error)) << error;
  }

  template <class T> T* Part() const { return Socket->PartAs<T>(); }
  TPanel* Front() { return Page.FrontPanel(); }
  Te2memoryFrame& Frame() { return Page.Panel<Te2memoryFrame>(); }
  THC05BConFrame1& Con() { return Page.ConnectionPanel; }
  void SetRange(int start, int end) { ASSERT_TRUE(Frame().SetRange(start, end)); }
  // Presses a button of the panel in front; the operation's result.
  TTaskResult Press(const std::string& caption) {
    if (!Page.PressButton(caption)) return trDevError;
    return TaskForm().TaskResult;
  }
  std::vector<std::string>& Lines() { return V.Rec.Lines; }
  std::string LastLine() const { return V.Rec.Lines.empty() ? "" : V.Rec.Lines.back(); }
  TTaskResult Result() const { return TaskForm().TaskResult; }
  // The target is left safe: supply off, no programming voltage, every logic
  // pin released.
  bool TargetIdle() const {
    const TPinModel& p = Module->Pins();
    if (p.SupplyOn() || p.P1Code() != 0) return false;
    for (int pin = PinP2; pin <= PinP8; ++pin)
      if (p.LogicState(pin) != 2) return false;
    return true;
  }
  void ExpectTargetSafe() const {
    EXPECT_FALSE(Module->Pins().SupplyOn());
    for (int pin = PinP2; pin <= PinP8; ++pin)
      EXPECT_EQ(Module->Pins().LogicState(pin), 2) << "pin index " << pin;
  }
  void Fill(std::uint8_t seed) {
    for (int i = 0; i < Buffer.DataSize(); ++i)
      Buffer.Data()[i] = static_cast<std::uint8_t>(seed + i * 7);
  }
  std::vector<std::uint8_t> BufferBytes() const {
    return {Buffer.Data(), Buffer.Data() + Buffer.DataSize()};
  }
  void Force(int pin, double volts) {
    TFault f;
    f.Kind = TFaultKind::PinVolts;
    f.Value = static_cast<std::uint8_t>(pin);
    f.Volts = volts;
    Module->AddFault(f);
  }
  void Mark(int offset) { Page.ModifiedList.AddOffset(offset); }
  static std::string Hex2(int v) {
    char text[8];
    std::snprintf(text, sizeof text, "%02X", v);
    return text;
  }
};

// The rig as a gtest fixture: Use(id) picks the device.
class TFamilyTest : public ::testing::Test, public TFamilyRig {};
