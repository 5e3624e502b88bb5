// The base firmware as the FX2 runs it: the packed image the host downloads,
// run by the 8051 simulator s51 (DS80C320 timing, 4 clocks a cycle, which
// is the FX2's). Request frames go into the EP1 OUT buffer as the USB core
// would leave them; each reply in the EP1 IN buffer is compared byte for byte
// with the virtual module's reply, which runs the same C code on the host.

#include "simfixture.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <sstream>

#include "../../firmware/board.h"
#include "link/fwheader.h"
#include "sim/pinmodel.h"

namespace {

constexpr std::uint16_t Ep1OutBuf = 0xE780, Ep1InBuf = 0xE7C0, Ep1OutBc = 0xE68D;
constexpr std::uint16_t SetupDat = 0xE6B8, UsbIrq = 0xE65D, Ep0Cs = 0xE6A0;
constexpr std::uint8_t SfrIoa = 0x80, SfrIob = 0x90, SfrIod = 0xB0, SfrOeb = 0xB3;
constexpr std::uint8_t ReturnLow = 0x61; // where a direct call's return address goes
constexpr double ClocksPerUs = 48.0;

constexpr std::uint8_t DataBits[6] = BOARD_DATA_BITS;
constexpr std::uint8_t DirOnPortA[6] = BOARD_DIR_ON_PORT_A;
constexpr std::uint8_t DirBits[6] = BOARD_DIR_BITS;
constexpr std::uint8_t LevelBits[6] = {0x20, 0x80, 0x01, 0x10, 0x40, 0x02}; // P2 P3 P4 P6 P7 P8

std::string Hex(unsigned v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%x", v);
  return buf;
}

// Addresses of the firmware's symbols from SDCC's map file.
std::map<std::string, unsigned> ReadMap(const std::string& path) {
  std::map<std::string, unsigned> symbols;
  std::ifstream in(path);
  const std::regex line(R"(^\s*C:\s+([0-9A-Fa-f]{8})\s+(_\w+))");
  std::string text;
  std::smatch m;
  while (std::getline(in, text))
    if (std::regex_search(text, m, line)) symbols[m[2]] = std::stoul(m[1], nullptr, 16);
  return symbols;
}

void WriteIntelHex(const std::string& path, const TBytes& ram, std::size_t end) {
  std::ofstream out(path);
  for (std::size_t at = 0; at < end; at += 16) {
    const std::size_t n = std::min<std::size_t>(16, end - at);
    unsigned sum = static_cast<unsigned>(n + (at >> 8) + (at & 0xFF));
    char buf[16];
    std::snprintf(buf, sizeof buf, ":%02X%04X00", static_cast<unsigned>(n),
                  static_cast<unsigned>(at));
    out << buf;
    for (std::size_t i = 0; i < n; ++i) {
      std::snprintf(buf, sizeof buf, "%02X", ram[at + i]);
      out << buf;
      sum += ram[at + i];
    }
    std::snprintf(buf, sizeof buf, "%02X\n", (0x100 - (sum & 0xFF)) & 0xFF);
    out << buf;
  }
  out << ":00000001FF\n";
}

// One s51 session: commands are collected, then run in one go; what they
// print is read back in order.
class TS51 {
public:
  void Cmd(const std::string& c) { Script << c << "\n"; }

  void SetXram(std::uint16_t at, const std::uint8_t* data, std::size_t n) {
    std::string c = "set mem xram " + Hex(at);
    for (std::size_t i = 0; i < n; ++i)
      c += " " + Hex(data[i]);
    Cmd(c);
  }
  void SetXram(std::uint16_t at, std::uint8_t v) { SetXram(at, &v, 1); }
  void Dump(const std::string& space, unsigned from, unsigned to) {
    Cmd("dump " + space + " " + Hex(from) + " " + Hex(to));
  }

  // Runs the script; false when s51 did not finish.
  bool Run(const std::string& dir) {
    Cmd("quit");
    const std::string script = dir + "/session.cmd";
    std::ofstream(script) << Script.str();
    const std::string command =
        std::string("timeout 120 ") + KV_S51 + " -t DS320 -X 48M -C " + script + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return false;
    char buf[512];
    std::string out;
    while (std::fgets(buf, sizeof buf, pipe))
      out += buf;
    std::ofstream(dir + "/session.out") << out; // for a look when a check fails
    if (pclose(pipe) != 0) return false;
    Parse(out);
    return true;
  }

  // The bytes of each dump, in order; the clocks of each "state".
  std::vector<std::map<unsigned, std::uint8_t>> Dumps;
  std::vector<std::uint64_t> Clocks;
  std::vector<bool> EventBreaks;

private:
  void Parse(const std::string& out) {
    std::istringstream in(out);
    std::string line;
    const std::regex bytes(R"(^0x([0-9a-f]+)\s+((?:[0-9a-f]{2} )+))");
    // named registers print one a line: "0x90 P1:   0b00000000 0x00 ..."
    const std::regex named(R"(^0x([0-9a-f]+) \w+:\s+0b[01]+ 0x([0-9a-f]{2}))");
    const std::regex clocks(R"(Total time since last reset=.*\((\d+) clks\))");
    std::map<unsigned, std::uint8_t>* dump = nullptr;
    std::smatch m;
    while (std::getline(in, line)) {
      if (line.rfind("dump ", 0) == 0) {
        Dumps.emplace_back();
        dump = &Dumps.back();
        continue;
      }
      if (dump && std::regex_search(line, m, named)) {
        (*dump)[std::stoul(m[1], nullptr, 16)] =
            static_cast<std::uint8_t>(std::stoul(m[2], nullptr, 16));
        continue;
      }
      if (dump && std::regex_search(line, m, bytes)) {
        unsigned at = std::stoul(m[1], nullptr, 16);
        std::istringstream hex(m[2]);
        unsigned v;
        while (hex >> std::hex >> v)
          (*dump)[at++] = static_cast<std::uint8_t>(v);
        continue;
      }
      dump = nullptr;
      if (std::regex_search(line, m, clocks)) Clocks.push_back(std::stoull(m[1]));
      if (line.find("Event break") != std::string::npos) EventBreaks.push_back(true);
    }
  }

  std::ostringstream Script;
};

TFrameBytes ReplyOf(const std::map<unsigned, std::uint8_t>& dump) {
  TFrameBytes reply{};
  for (int i = 0; i < 64; ++i) {
    const auto at = dump.find(Ep1InBuf + i);
    reply[i] = at == dump.end() ? 0xEE : at->second;
  }
  return reply;
}

class S51 : public TSimFixture {
protected:
  void SetUp() override {
    // A module whose boot EEPROM holds no identification block reads FF, as
    // the firmware does in s51 where no EEPROM answers.
    TModuleConfig config;
    config.PodId = {0xFF, 0xFF, 0xFF, 0xFF};
    config.SerialNumber = 0x0FFFFFFF;
    config.IdTopBits = 0x0F;
    PlugModule(config);
    Install();
    Symbols = ReadMap(KV_FW_BASE_MAP);
    ASSERT_TRUE(Symbols.count("_kv_frame_done") && Symbols.count("_hal_delay_us") &&
                Symbols.count("_fx2_delay_ms"))
        << "symbols missing from " << KV_FW_BASE_MAP;
    Dir = std::string(KV_S51_WORKDIR) + "/" +
          ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::filesystem::create_directories(Dir);

    // What the host downloads: the base firmware and the default module.
    const TBytes base = DecodeImage(BaseFirmwareImage());
    const TBytes module = DecodeImage(ModuleImage(tmMotorola));
    TBytes ram(module.size(), 0);
    std::copy(base.begin(), base.end(), ram.begin());
    std::copy(module.begin() + ProtocolModuleOffset, module.end(),
              ram.begin() + ProtocolModuleOffset);
    WriteIntelHex(Dir + "/image.ihx", ram, ram.size());

    // Registers read as 0 (the simulator starts them random), then the
    // host's enumeration: configuration 1, alternate setting 1. s51 stops
    // after each request's handshake.
    Sim.Cmd("file \"" + Dir + "/image.ihx\"");
    Sim.Cmd("fill xram 0xe600 0xffff 0");
    Sim.Cmd("break xram w " + Hex(Ep0Cs));
  }

  void SetupRequest(std::array<std::uint8_t, 8> packet) {
    Sim.SetXram(SetupDat, packet.data(), packet.size());
    Sim.SetXram(UsbIrq, 0x01);
    Sim.Cmd("run");
    Sim.SetXram(UsbIrq, 0x00);
    Sim.Dump("xram", Ep0Cs, Ep0Cs);
    Sim.SetXram(Ep0Cs, 0x00);
  }

  void Enumerate() {
    SetupRequest({0x00, 0x09, 1, 0, 0, 0, 0, 0}); // SET_CONFIGURATION 1
    SetupRequest({0x01, 0x0B, 1, 0, 0, 0, 0, 0}); // SET_INTERFACE 0, alternate 1
    Sim.Cmd("delete 1");
    Sim.Cmd("break " + Hex(Symbols["_kv_frame_done"]));
  }

  // One frame through the firmware; the reply and the port registers are
  // dumped. ioaPins/iobPins: what the board around the FX2 shows on ports A
  // and B (the ADC's DOUT, the logic pins' levels).
  void Frame(const TFrameBytes& request, std::uint8_t ioaPins, std::uint8_t iobPins) {
    Sim.Cmd("set hardware port[0] " + Hex(ioaPins));
    Sim.Cmd("set hardware port[1] " + Hex(iobPins));
    Sim.SetXram(Ep1OutBuf, request.data(), request.size());
    Sim.SetXram(Ep1OutBc, 64);
    Sim.Cmd("run");
    Sim.Dump("xram", Ep1InBuf, Ep1InBuf + 63);
    Sim.Dump("sfr", 0x80, 0xFF);
  }

  // The base firmware with a serial-memory module at 0x1000, loaded over
  // the default image.
  void LoadSerialMemoryModule(TModule which) {
    TBytes ram = DecodeImage(BaseFirmwareImage());
    const TBytes module = DecodeImage(ModuleImage(which));
    ram.resize(module.size(), 0);
    std::copy(module.begin() + ProtocolModuleOffset, module.end(),
              ram.begin() + ProtocolModuleOffset);
    WriteIntelHex(Dir + "/sermem.ihx", ram, ram.size());
    Sim.Cmd("file \"" + Dir + "/sermem.ihx\"");
  }

  // The clock period of a serial-memory bit loop at each setting, in us: the
  // module loaded, a connect, then two reads whose lengths differ by whole
  // bytes of `clocksPerByte` clocks; the frames' own work cancels out. Port B
  // shows `connectPins` during the connect and `readPins` during the reads.
  // Empty when s51 did not finish; each connect must succeed.
  std::vector<double> ClockPeriods(const std::vector<std::uint8_t>& settings,
                                   const std::function<TFrameBytes(std::uint8_t)>& connect,
                                   std::uint16_t readCommand, std::uint8_t connectPins,
                                   std::uint8_t readPins, double clocksPerByte,
                                   TModule module = tmEEPROM) {
    constexpr int Short = 4, Long = 36;
    const std::uint8_t adcLow = static_cast<std::uint8_t>(~BOARD_ADC_DOUT);
    LoadSerialMemoryModule(module);
    Enumerate();
    for (std::uint8_t half : settings) {
      Frame(connect(half), adcLow, connectPins);
      for (int count : {Short, Long}) {
        TFrameBytes read = Request(readCommand);
        read[7] = static_cast<std::uint8_t>(count);
        Sim.Cmd("state");
        Frame(read, adcLow, readPins);
        Sim.Cmd("state");
      }
    }
    if (!Sim.Run(Dir) || Sim.Clocks.size() != 4 * settings.size()) return {};
    std::vector<double> periods;
    for (std::size_t i = 0; i < settings.size(); ++i) {
      // two dumps of the enumeration, then a reply and a port dump per frame
      EXPECT_EQ(ReplyOf(Sim.Dumps[2 + 6 * i])[2], 0) << "the connect's status";
      EXPECT_EQ(ReplyOf(Sim.Dumps[2 + 6 * i + 4])[2], 0) << "the long read's status";
      const auto clks = [&](std::size_t at) {
        return static_cast<double>(Sim.Clocks[at + 1] - Sim.Clocks[at]);
      };
      periods.push_back((clks(4 * i + 2) - clks(4 * i)) / ClocksPerUs /
                        (clocksPerByte * (Long - Short)));
    }
    return periods;
  }

  // A Microwire-style loop's CLK period at each setting, within 10 % of its
  // promise (and with neverFaster, not below it): a connect of `connect`'s
  // group with x8 and `addressBits`, then its READ (the connect's command + 1).
  void ExpectClockOfSettings(const char* name, std::uint16_t connect, std::uint8_t addressBits,
                             std::uint8_t connectPins, double clocksPerByte, TModule module,
                             const std::vector<std::uint8_t>& settings, bool neverFaster) {
    const auto periods = ClockPeriods(
        settings,
        [&](std::uint8_t half) {
          TFrameBytes request = Request(connect);
          request[10] = half;
          request[11] = 8;
          request[12] = addressBits;
          return request;
        },
        static_cast<std::uint16_t>(connect + 1), connectPins, 0xFF, clocksPerByte, module);
    ASSERT_EQ(periods.size(), settings.size());
    for (std::size_t i = 0; i < settings.size(); ++i) {
      const double promisedUs = 2.0 * settings[i];
      std::printf("%s setting %d: CLK period %.2f us, promised %.0f us\n", name, settings[i],
                  periods[i], promisedUs);
      EXPECT_NEAR(periods[i], promisedUs, promisedUs * 0.1) << static_cast<int>(settings[i]);
      if (neverFaster) {
        EXPECT_GE(periods[i], promisedUs) << static_cast<int>(settings[i]);
      }
    }
  }

  // A direct call of a delay primitive, returning into the breakpoint.
  void Call(unsigned function, std::uint16_t argument) {
    const unsigned back = Symbols["_kv_frame_done"];
    Sim.Cmd("set mem iram " + Hex(ReturnLow) + " " + Hex(back & 0xFF) + " " + Hex(back >> 8));
    Sim.Cmd("set mem sfr 0x81 " + Hex(ReturnLow + 1));
    Sim.Cmd("set mem sfr 0x82 " + Hex(argument & 0xFF));
    Sim.Cmd("set mem sfr 0x83 " + Hex(argument >> 8));
    Sim.Cmd("pc " + Hex(function));
    Sim.Cmd("state");
    Sim.Cmd("run");
    Sim.Cmd("state");
  }

  // What port B shows for a level byte: the level of each logic pin on its data bit.
  static std::uint8_t PortBFor(std::uint8_t levels) {
    std::uint8_t pins = 0xC0; // PB6, PB7 unused
    for (int i = 0; i < 6; ++i)
      if (levels & LevelBits[i]) pins |= DataBits[i];
    return pins;
  }

  static TFrameBytes SetPinsRequest(std::uint8_t p1, std::array<std::uint8_t, 6> logic,
                                    std::uint8_t p9) {
    TFrameBytes r = Request(CmdSetPins);
    r[8] = p1;
    for (int i = 0; i < 6; ++i)
      r[9 + i] = logic[i];
    r[15] = p9;
    return r;
  }

  std::map<std::string, unsigned> Symbols;
  std::string Dir;
  TS51 Sim;
};

std::string Bytes(const TFrameBytes& f) {
  std::string s;
  char buf[4];
  for (std::uint8_t b : f) {
    std::snprintf(buf, sizeof buf, "%02X ", b);
    s += buf;
  }
  return s;
}

enum : std::uint8_t { L = 0, H = 1, Z = 2 };

// Tools' limits: P1 6.0..13.5, logic pins 0.9..2.0, P9 4.5..5.25, as counts.
TFrameBytes CheckPinsRequest() {
  constexpr std::array<double, 16> limits = {6.0, 13.5, 0.9, 2.0, 0.9, 2.0, 0.9, 2.0,
                                             0.9, 2.0,  0.9, 2.0, 0.9, 2.0, 4.5, 5.25};
  TFrameBytes r = Request(CmdCheckPins);
  for (int i = 0; i < 16; ++i)
    Put16(r, 32 + 2 * i, static_cast<std::uint16_t>(std::nearbyint(limits[i] * 62.0606)));
  return r;
}

TEST_F(S51, RepliesMatchTheVirtualModuleByteForByte) {
  Enumerate();
  // Full scale of the ADC (DOUT held high) in counts: 4095 through each divider.
  const std::uint16_t fullP1 = static_cast<std::uint16_t>((4095ul * BOARD_ADC_K_P1 + 0x8000) >> 16);
  const std::uint16_t fullPin =
      static_cast<std::uint16_t>((4095ul * BOARD_ADC_K_PIN + 0x8000) >> 16);

  TFrameBytes bitRate = Request(CmdSetBitRate, 206);
  Put16(bitRate, 8, 412);
  Put16(bitRate, 10, 206);

  struct TCase {
    const char* Name;
    TFrameBytes Request;
    bool FullScale; // every pin at the ADC's full scale
  };
  const TCase cases[] = {
      {"identification", Request(CmdIdentify), false},
      {"version", Request(CmdFirmwareVersion), false},
      {"set pins", SetPinsRequest(15, {H, L, Z, H, L, Z}, 0), false},
      {"set pins, bad P1 code", SetPinsRequest(2, {Z, Z, Z, Z, Z, Z}, 0), false},
      {"release", Request(CmdReleasePins), false},
      {"measure, idle", CheckPinsRequest(), false},
      {"measure, full scale", CheckPinsRequest(), true},
      {"read levels", Request(CmdReadPinLevels, 0x0001BB00), true},
      {"bit rate", bitRate, false},
      {"unknown base command word", Request(0x0055), false},
      {"group no image lists", Request(0x7701), false},
      {"group of the loaded module (placeholder entry)", Request(0x2001), false},
  };
  std::vector<TFrameBytes> hostReplies;
  for (const auto& c : cases) {
    if (c.FullScale) {
      Module->Pins().ForceVolts(PinP1, fullP1 / 62.0606);
      for (int pin = PinP2; pin <= PinP9; ++pin)
        Module->Pins().ForceVolts(pin, fullPin / 62.0606);
    }
    const TExchange x = Exchange(c.Request);
    ASSERT_EQ(x.Read, TUsbStatus::Ok) << c.Name;
    hostReplies.push_back(x.Reply);
    Module->ClearFaults();
    // The board around the FX2 shows what the virtual pins show.
    const std::uint8_t levels = c.FullScale ? 0xF3 : Module->Pins().LevelByte();
    Frame(c.Request, c.FullScale ? 0xFF : static_cast<std::uint8_t>(~BOARD_ADC_DOUT),
          PortBFor(levels));
  }
  ASSERT_TRUE(Sim.Run(Dir));
  ASSERT_EQ(Sim.Dumps.size(), 2 + 2 * std::size(cases)) << "s51 stopped early";
  for (int i = 0; i < 2; ++i)
    EXPECT_EQ(Sim.Dumps[i].at(Ep0Cs), 0x80) << "setup request " << i << " acknowledged, no stall";

  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].Name);
    const TFrameBytes fx2 = ReplyOf(Sim.Dumps[2 + 2 * i]);
    EXPECT_EQ(Bytes(fx2), Bytes(hostReplies[i]));
  }
  // The statuses themselves, so that equal but wrong replies do not pass.
  EXPECT_EQ(hostReplies[0][2], 0);
  EXPECT_EQ(hostReplies[1][2], 0);
  EXPECT_EQ(hostReplies[1][12], tmMotorola);
  EXPECT_EQ(hostReplies[3][2], 2);
  EXPECT_EQ(Get16(hostReplies[6], 32), fullP1);
  for (std::size_t i = 9; i < std::size(cases); ++i)
    EXPECT_EQ(hostReplies[i][2], 2) << cases[i].Name;

  // The set-pins frame drove the board as board.h wires it.
  const auto& sfr = Sim.Dumps[2 + 2 * 2 + 1];
  EXPECT_EQ(sfr.at(SfrIod) & BOARD_VPP_MASK, 15) << "P1 code on PD3..PD0";
  EXPECT_EQ(sfr.at(SfrIod) & BOARD_VDD_BIT, 0) << "P9 off";
  const std::uint8_t states[6] = {H, L, Z, H, L, Z};
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE("logic pin " + std::to_string(i));
    const bool drive = states[i] != Z;
    EXPECT_EQ((sfr.at(SfrOeb) & DataBits[i]) != 0, drive);
    if (drive) {
      EXPECT_EQ((sfr.at(SfrIob) & DataBits[i]) != 0, states[i] == H);
    }
    const std::uint8_t dir = sfr.at(DirOnPortA[i] ? SfrIoa : SfrIod);
    EXPECT_EQ((dir & DirBits[i]) != 0, drive);
  }
}

// The strings the module search reads after the base firmware re-enumerated.
TEST_F(S51, StringDescriptorsAreWhatTheModuleSearchLooksFor) {
  const std::uint8_t indices[] = {1, 2, 3, 7, 8};
  for (std::uint8_t index : indices) {
    SetupRequest({0x80, 0x06, index, 0x03, 0, 0, 0xFF, 0}); // GET_DESCRIPTOR string
    Sim.Dump("xram", 0xE68B, 0xE68B);                       // EP0BCL: the length sent
    Sim.Dump("xram", 0xE740, 0xE77F);                       // EP0BUF
  }
  ASSERT_TRUE(Sim.Run(Dir));
  ASSERT_EQ(Sim.Dumps.size(), 3 * std::size(indices));
  for (std::size_t i = 0; i < std::size(indices); ++i) {
    SCOPED_TRACE("string " + std::to_string(indices[i]));
    EXPECT_EQ(Sim.Dumps[3 * i].at(Ep0Cs), 0x80) << "answered, no stall";
    const auto& length = Sim.Dumps[3 * i + 1];
    const auto& buf = Sim.Dumps[3 * i + 2];
    std::string text;
    for (unsigned at = 2; at + 1 < length.at(0xE68B); at += 2)
      text += static_cast<char>(buf.at(0xE740 + at));
    EXPECT_EQ(buf.at(0xE740), length.at(0xE68B));
    EXPECT_EQ(text, StringDescriptor(indices[i]));
  }
  EXPECT_EQ(StringDescriptor(7), "KVSP");
}

TEST_F(S51, DelaysTakeTheTimeTheyPromiseAt48MHz) {
  Enumerate();
  const std::uint16_t micros[] = {20, 100, 1000, 10000, 60000};
  const std::uint16_t millis[] = {1, 5};
  for (std::uint16_t us : micros)
    Call(Symbols["_hal_delay_us"], us);
  for (std::uint16_t ms : millis)
    Call(Symbols["_fx2_delay_ms"], ms);
  ASSERT_TRUE(Sim.Run(Dir));
  ASSERT_EQ(Sim.Clocks.size(), 2 * (std::size(micros) + std::size(millis)));
  std::size_t at = 0;
  auto check = [&](double promisedUs, const std::string& name) {
    const double us = static_cast<double>(Sim.Clocks[at + 1] - Sim.Clocks[at]) / ClocksPerUs;
    at += 2;
    std::printf("%s: %.2f us\n", name.c_str(), us);
    EXPECT_NEAR(us, promisedUs, promisedUs * 0.05) << name;
  };
  for (std::uint16_t us : micros)
    check(us, "hal_delay_us(" + std::to_string(us) + ")");
  for (std::uint16_t ms : millis)
    check(ms * 1000.0, "fx2_delay_ms(" + std::to_string(ms) + ")");
}

// The Microwire loops at the catalogue's clock: the CLK period of a READ's
// data bits, within 10 % of the setting (the 93Cxx allow far faster). ORG is
// driven low for x8: the board shows what is driven.
TEST_F(S51, MicrowireClockOfTheCatalogueSetting) {
  ExpectClockOfSettings("Microwire", 0x8001, 7, static_cast<std::uint8_t>(0xFF & ~DataBits[2]), 8,
                        tmEEPROM, {100, 25}, false);
}

// The older memories' three-wire loop (one for the M6M, CAT64, TC89 and CXK
// parts) at the catalogue's clock (100: a 200 us period) and a faster one:
// the period over a byte's whole instruction, TC89101P x8: CS up, start bit,
// opcode, 8 address bits, 8 data bits, CS down, 20 periods. The calls around
// each instruction add about 130 us a byte (6.7 us a period): within 10 %
// down to a 100 us period, never faster than promised.
TEST_F(S51, ThreeWireClockOfTheCatalogueSetting) {
  ExpectClockOfSettings("Three-wire", 0x9001, 8, 0xFF, 20, tmEEPROM_MIS, {100, 50}, true);
}

// The SPI byte loop on the 8051: within 10 % of the setting where the setting
// leaves time beyond the loop's own to wait, never faster than promised; at
// the catalogue's 1 and 2 us half periods the loop's own time sets the clock.
TEST_F(S51, SpiClockOfItsSettings) {
  const std::vector<std::uint8_t> settings = {1, 2, 10, 50};
  const auto periods = ClockPeriods(
      settings,
      [](std::uint8_t half) {
        TFrameBytes connect = Request(0x6001);
        connect[10] = half;
        connect[11] = 8;
        connect[12] = 16;
        return connect;
      },
      0x6002, 0xFF, static_cast<std::uint8_t>(0xFF & ~DataBits[1]), 8); // DO low: WIP clear
  ASSERT_EQ(periods.size(), settings.size());
  for (std::size_t i = 0; i < settings.size(); ++i) {
    const double promisedUs = 2.0 * settings[i];
    std::printf("SPI setting %d: SCK period %.2f us, promised %.0f us\n", settings[i], periods[i],
                promisedUs);
    EXPECT_GE(periods[i], promisedUs * 0.9) << static_cast<int>(settings[i]);
    if (settings[i] > 7) {
      EXPECT_NEAR(periods[i], promisedUs, promisedUs * 0.1) << static_cast<int>(settings[i]);
    }
  }
}

// The I2C bit loop at the speed settings the catalogue uses; the part
// acknowledges everything (SDA held low from outside), so each byte is nine
// SCL periods. Within 10 % of what the setting promises and never faster
// than a standard-mode part allows (the firmware takes the loop's own time
// off its delays).
TEST_F(S51, I2CClockOfEachSpeedSetting) {
  const std::vector<std::uint8_t> settings = {6, 10, 25, 50, 100, 200};
  const auto periods = ClockPeriods(
      settings,
      [](std::uint8_t half) {
        TFrameBytes connect = Request(0x7001);
        connect[10] = half;
        connect[11] = 8;
        connect[12] = 8;
        connect[13] = 0xA0;
        return connect;
      },
      0x7002, 0xFF, static_cast<std::uint8_t>(0xFF & ~DataBits[3]), 9);
  ASSERT_EQ(periods.size(), settings.size());
  for (std::size_t i = 0; i < settings.size(); ++i) {
    const double promisedUs = 2.0 * settings[i];
    std::printf("I2C setting %d: SCL period %.2f us (%.1f kHz), promised %.0f us\n", settings[i],
                periods[i], 1000.0 / periods[i], promisedUs);
    EXPECT_NEAR(periods[i], promisedUs, promisedUs * 0.1) << static_cast<int>(settings[i]);
    EXPECT_GE(periods[i], 10.0) << "standard-mode parts clock at most 100 kHz";
  }
}

} // namespace
