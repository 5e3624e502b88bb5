// The command line's own parsers on arbitrary text: a production run's
// checks and serial number (--serial-at, --serial-number, --serial-format,
// the --serial-file contents, --expect-crc), taken, written into a buffer
// and given back; and the --fault grammar, module faults and "part:" faults
// of a part in the virtual socket. Bad text gets a message, never a crash.
// The input: one byte of choices, then fields separated by NUL bytes:
// serial-at, serial-number, serial-format, expect-crc, fault, file contents.

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "devices/socketpart.h"
#include "clicontext.h"
#include "devices/devlist.h"
#include "editor/crc32.h"
#include "editor/modifiedlist.h"
#include "families/familyclasses.h"
#include "link/usb/virtualbackend.h"
#include "production.h"
#include "serialnumbers.h"
#include "sim/fault.h"
#include "sim/virtualmodule.h"
#include "sim/virtualsocket.h"

namespace {

const std::string& Folder() {
  static const std::string folder = [] {
    char name[] = "/tmp/kvfuzz-cli-XXXXXX";
    if (!mkdtemp(name)) std::abort();
    // The messages of refused options go to stderr: not to the fuzzer's log.
    static std::ostringstream sink;
    std::cerr.rdbuf(sink.rdbuf());
    return std::string(name);
  }();
  return folder;
}

// The devices whose part the virtual socket holds, and a module to hold them.
struct TSocketRig {
  TVirtualBackend Backend;
  std::shared_ptr<TVirtualModule> Module = Backend.Plug();
  std::unique_ptr<TDeviceList> List = CreateDeviceList();
  std::vector<TDevice*> Devices;
  TSocketRig() {
    for (int i = 0; i < List->Count(); ++i)
      if (HasSocketPart(ClassCode(*(*List)[i]))) Devices.push_back((*List)[i]);
  }
};

void Fault(const std::string& text, std::uint8_t choice) {
  static TSocketRig rig;
  std::string error;
  if (text.rfind("part:", 0) == 0) {
    TVirtualSocket socket(*rig.Module);
    TDevice* device = rig.Devices[choice % rig.Devices.size()];
    if (!socket.Insert(SocketPartOf(*device), error)) std::abort();
    if (!socket.AddFault(text.substr(5), error) && error.empty()) std::abort();
    return;
  }
  TFault fault;
  fault.At = 77;
  if (ParseFault(text, fault, error)) {
    if (fault.At == 0) std::abort();
  } else if (error.empty() || fault.At != 77) {
    std::abort(); // refused: said why and left the fault as it was
  }
  if (!rig.Module->AddFault(text, error) && error.empty()) std::abort();
  rig.Module->ClearFaults();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::uint8_t choice = data[0];
  std::vector<std::string> fields(1);
  for (size_t i = 1; i < size; ++i)
    if (data[i] == 0 && fields.size() < 6)
      fields.emplace_back();
    else
      fields.back() += static_cast<char>(data[i]);
  fields.resize(6);

  // --expect-crc: what the crc command prints parses back to its value.
  if (const auto crc = ParseCrcText(fields[3]); crc && ParseCrcText(Crc32Text(*crc)) != crc)
    std::abort();

  TProductionOptions o;
  o.SerialAt = fields[0];
  o.SerialNumber = fields[1];
  o.SerialFormat = fields[2].empty() ? "dec-ascii" : fields[2];
  o.ExpectCrc = fields[3];
  o.SerialWidth = 1 + choice % 20;
  o.SerialStep = 1 + choice / 20;
  if (choice & 0x80) {
    o.SerialFile = Folder() + "/serial.txt";
    std::ofstream(o.SerialFile, std::ios::binary | std::ios::trunc) << fields[5];
  }
  TProductionRun run(o, "program", "24C32");
  std::vector<std::uint8_t> buffer(4096, 0xFF);
  if (run.Prepare(BufferCrc(buffer.data(), buffer.size()), 0, 0xFFF) == ExitOk) {
    TModifiedList marks;
    const int put = run.PutSerial(buffer.data(), static_cast<int>(buffer.size()), marks);
    run.Finish(put == ExitOk && (choice & 0x40) ? ExitOk : ExitFailure, "EZUSB-0", "Success", 0,
               std::nullopt);
  }

  Fault(fields[4], choice);
  return 0;
}
