#include "families/e2mismem.h"

#include <algorithm>

#include "devices/taskexec.h"
#include "families/cat64.h"
#include "families/cxk.h"
#include "families/familyregistry.h"
#include "families/m6m.h"
#include "families/sde2506.h"
#include "families/tc89.h"

TE2MisMem::TE2MisMem(const TDevInfo& info) : TE2MEM(info) {
  Module = tmEEPROM_MIS;
}

std::uint32_t TE2MisMem::BlockAddress(int offset) const {
  return OrgAddress(offset);
}

TTaskResult TE2MisMem::ReadBlock(int& address, std::uint8_t* buffer) {
  if (!OddWord(address)) return TE2MEM::ReadBlock(address, buffer);
  // A word address cannot name an odd byte: read from the word's first byte
  // and keep the bytes from `address` on, so nothing lands one byte off.
  const int left = RangeEnd() - address + 1;
  if (left < 1) return trSuccess;
  const auto asked = static_cast<std::uint8_t>(std::min<int>(MaxBlock, left + 1));
  TFrame request = MakeRequest(ReadCommand(), BlockAddress(address - 1));
  request[FrameCount] = asked;
  TFrame reply{};
  std::uint8_t done = 0;
  TTaskResult r = SendBlockCommand(request, reply, asked, done);
  if (r != trSuccess) return r;
  if (done < 2) {
    // Only the byte before the range came back: no progress is possible.
    Link().ReportResult(trDevFrameError);
    return trDevFrameError;
  }
  std::copy_n(reply.begin() + FrameData + 1, done - 1, buffer);
  address += done - 1;
  return trSuccess;
}

TTaskResult TE2MisMem::WriteBlock(int& address, const std::uint8_t* data, std::uint8_t count) {
  if (!OddWord(address)) return TE2MEM::WriteBlock(address, data, count);
  if (count < 1 || address > RangeEnd()) return trSuccess;
  // The odd byte shares its word with a byte outside the block: write the
  // word with that byte as the part holds it, then go on word-aligned.
  TFrame request = MakeRequest(ReadCommand(), BlockAddress(address - 1));
  request[FrameCount] = 1;
  TFrame reply{};
  std::uint8_t done = 0;
  TTaskResult r = SendBlockCommand(request, reply, 1, done);
  if (r != trSuccess) return r;
  const std::uint8_t kept = reply[FrameData];
  request = MakeRequest(WriteCommand(), BlockAddress(address - 1));
  request[FrameCount] = 2;
  request[FrameData] = kept;
  request[FrameData + 1] = data[0];
  r = SendBlockCommand(request, reply, 2, done);
  if (r != trSuccess) return r;
  if (done < 2) {
    Link().ReportResult(trDevFrameError);
    return trDevFrameError;
  }
  address += 1;
  return trSuccess;
}

void TE2MisMem::ShowPanel(const std::array<std::string, 9>& pinNames) {
  SetPinNames(pinNames);
  if (!MemoryFrame) return;
  Te2memoryFrame& f = *MemoryFrame;
  f.EraseBtn.Visible = e2Opr.Contains(oErase);
  f.ClearProtectRegisterBtn.Visible = false;
  f.ShowStatusRegister(false);
}

TTaskResult TE2MisMem::RunWithEEPROMModule(TE2Operation operation,
                                           std::function<TTaskResult()> task, bool withRange) {
  return TaskForm().Execute(operation, Name, std::move(task), tmEEPROM, RangeEnd(),
                            withRange ? RangeStart() : -1);
}

TTaskResult TE2MisMem::ReadStatusRegisterBtnClick() {
  return RunWithEEPROMModule(
      oprReadReg, [this] { return ReadStatusRegister(); }, false);
}
TTaskResult TE2MisMem::WriteStatusRegisterBtnClick() {
  return RunWithEEPROMModule(
      oprSaveReg, [this] { return WriteStatusRegister(); }, false);
}
TTaskResult TE2MisMem::ClearProtectionRegisterBtnClick() {
  return RunWithEEPROMModule(
      oprClearPrReg, [this] { return ClearProtectRegister(); }, true);
}

TFamilyRegistration MisMemFamily() {
  return {"Other serial memories",
          Te2memoryFrame::KindName,
          {{"tcto", FactoryOf<TTC89>()},
           {"m6m8", FactoryOf<TM6M>()},
           {"cxso", FactoryOf<TCXK>()},
           {"sdes", FactoryOf<TSDE2506>()},
           {"cat6", FactoryOf<TCAT64>()}}};
}
