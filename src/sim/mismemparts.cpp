#include "sim/mismemparts.h"

#include <algorithm>
#include <string>

#include "link/protocol/mismemcmds.h"
#include "sim/countfault.h"
#include "sim/mismempart.h"
#include "sim/sermemfirmware.h"
#include "sim/virtualsocket.h"

void RegisterMisMemSocketParts() {
  const char* help = "M6M, CAT64, TC89, CXK and SDE2506 parts: noack, busy, nostick, count=N";
  for (const char* code : {"m6m8", "cat6", "sdes", "cxso", "tcto"}) {
    RegisterSocketPart(
        code,
        [code = std::string(code)](const TSocketPartDesc& partDesc) {
          TSocketEntry entry;
          auto part = MakeMisMemPart(code, partDesc.Capacity, partDesc.AddressBits);
          TMisMemPart* cells = part.get();
          auto firmware = std::make_shared<TSerialMemFirmware>(TSerialMemFirmware::MisMem());
          entry.Part = part;
          entry.Dump = [cells] { return cells->Cells; };
          entry.Load = [cells](const std::vector<std::uint8_t>& image) {
            std::fill(cells->Cells.begin(), cells->Cells.end(), 0xFF);
            std::copy_n(image.begin(), std::min(image.size(), cells->Cells.size()),
                        cells->Cells.begin());
          };
          for (std::uint8_t group :
               {MisGroupCat64, MisGroupTC89, MisGroupM6M, MisGroupCXK, MisGroupSDE})
            entry.Groups.emplace_back(group, firmware);
          entry.Fault = [cells, firmware](const std::string& name, std::string& error) {
            auto& f = cells->Faults;
            if (name == "noack")
              f.Silent = true;
            else if (name == "busy")
              f.StaysBusy = true;
            else if (name == "nostick")
              f.WritesDoNotStick = true;
            else
              return ParseCountFault(name, firmware->ReplyFault.Count, error) == TCountFault::Ok;
            return true;
          };
          return entry;
        },
        help);
  }
}
