#include "families/serialbootmcu.h"

#include <algorithm>

#include "link/usb/usbdriver.h"
#include "shell/appservices.h"

TSerialBootMCU::TSerialBootMCU(const TDevInfo& info, TModule module, TBlockCommands commands)
    : TMC68HC05B(info), Blocks(commands) {
  Module = module;
  ReadTalker = {};
  WriteTalker = {};
}

std::uint8_t TSerialBootMCU::PowerSetupByte() const {
  return static_cast<std::uint8_t>(std::min<std::uint32_t>(PowerSetupTime / 10u, 0xFF));
}

void TSerialBootMCU::WaitMs(std::uint32_t ms) {
  if (ms == 0) return;
  if (!UsbDriver().Wait(ms)) Services().Sleep(static_cast<int>(ms));
}

TTaskResult TSerialBootMCU::SendBootConnect(std::uint16_t command, float p1Low, float p1High,
                                            const std::function<void(TFrame&)>& fill,
                                            TFrame& reply) {
  TFrame request = MakeRequest(command);
  if (fill) fill(request);
  TUSBInt::SetPinLimits(request, ConnectionFrame->PowerPreset, p1Low, p1High);
  reply.fill(0);
  const TTaskResult r = Link().SendCommand(request, reply, true);
  TPinResults results;
  TUSBInt::DecodePinResults(reply, results);
  ConnectionFrame->ShowPinResults(results, true);
  return r;
}

TTaskResult TSerialBootMCU::ReadBlock(int& offset, std::uint8_t* buffer) {
  const int left = RangeEnd() - offset + 1;
  if (left < 1) return trSuccess;
  const auto count = static_cast<std::uint8_t>(std::min<int>(Blocks.MaxRead, left));
  TFrame request = MakeRequest(Blocks.Read, static_cast<std::uint32_t>(BaseAddress() + offset));
  request[BlockCount] = count;
  TFrame reply{};
  const TTaskResult r = Link().SendCommand(request, reply, true);
  if (r != trSuccess) return r;
  // A count the request did not ask for would copy past the block or never advance.
  if (reply[BlockCount] == 0 || reply[BlockCount] > count) {
    Link().ReportResult(trDevFrameError);
    return trDevFrameError;
  }
  std::copy_n(reply.begin() + BlockData, reply[BlockCount], buffer);
  offset += reply[BlockCount];
  return trSuccess;
}

TTaskResult TSerialBootMCU::WriteBlock(int& offset, const std::uint8_t* data, int count) {
  const int n = std::min<int>({count, RangeEnd() - offset + 1, static_cast<int>(Blocks.MaxRead)});
  if (n < 1) return trSuccess;
  TFrame request = MakeRequest(Blocks.Write, static_cast<std::uint32_t>(BaseAddress() + offset));
  request[BlockCount] = static_cast<std::uint8_t>(n);
  std::copy_n(data, n, request.begin() + BlockData);
  TFrame reply{};
  const TTaskResult r = Link().SendCommand(request, reply, true);
  if (r == trDevWriteError) {
    const int at = static_cast<int>(GetLong(reply, BlockAddress)) - BaseAddress();
    ReportWriteAddress(Blocks.ErrorPastByte ? at - 1 : at);
  }
  if (r != trSuccess) return r;
  if (reply[BlockCount] == 0 || reply[BlockCount] > n) {
    Link().ReportResult(trDevFrameError);
    return trDevFrameError;
  }
  offset += reply[BlockCount];
  return trSuccess;
}
