#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "sim/commandfields.h"
#include "sim/i2ceeprom.h"
#include "sim/pinmodel.h"
#include "sim/simclock.h"

namespace {

// A powered part on a bus this test clocks itself, bit by bit at the pins
// (SCL P2, SDA P6, open drain), every phase lasting HalfUs unless a case
// shortens one.
struct TBus {
  TSimClock Clock;
  TI2CEeprom Part;
  TPinModel Pins;
  std::uint64_t HalfUs = 5;
  explicit TBus(std::uint32_t capacity, std::uint8_t addressBits = 8, std::uint8_t pin7 = 0,
                const std::string& name = "")
      : Part(TI2CEeprom::TraitsFor(capacity, addressBits, pin7, 0xA0, name)) {
    Part.AttachClock(&Clock);
    Pins.AttachTarget(&Part);
    Pins.SetLogicState(PinP8, pin7 == 1 ? LogicHigh : LogicLow);
    Pins.SetSupply(true);
  }
  void Line(int pin, bool high) { Pins.SetLogicState(pin, high ? LogicFloat : LogicLow); }
  void Half(std::uint64_t us) { Clock.Advance(us); }
  void Half() { Half(HalfUs); }
  bool Sda() const { return Pins.High(PinP6); }
  void Start() {
    Line(PinP6, true);
    Half();
    Line(PinP2, true);
    Half();
    Line(PinP6, false);
    Half();
    Line(PinP2, false);
  }
  void Stop() {
    Line(PinP6, false);
    Half();
    Line(PinP2, true);
    Half();
    Line(PinP6, true);
    Half();
  }
  // One clock with SDA released or low; the level sampled at its end.
  bool Clock1(bool sda) {
    Line(PinP6, sda);
    Half();
    Line(PinP2, true);
    Half();
    const bool level = Sda();
    Line(PinP2, false);
    return level;
  }
  bool Send(std::uint8_t value) {
    for (int i = 7; i >= 0; --i)
      Clock1((value >> i) & 1);
    return !Clock1(true);
  }
  std::uint8_t Receive(bool ack) {
    std::uint8_t value = 0;
    for (int i = 0; i < 8; ++i)
      value = static_cast<std::uint8_t>((value << 1) | (Clock1(true) ? 1 : 0));
    Clock1(!ack);
    Line(PinP6, true);
    return value;
  }
  // START, the bytes, STOP; the acknowledges.
  std::vector<bool> Write(const std::vector<std::uint8_t>& bytes) {
    std::vector<bool> acks;
    Start();
    for (auto b : bytes)
      acks.push_back(Send(b));
    Stop();
    return acks;
  }
  // Random read of n bytes from a one-byte address.
  std::vector<std::uint8_t> Read(std::uint8_t address, int n) {
    std::vector<std::uint8_t> data;
    Start();
    if (!Send(0xA0) || !Send(address)) return data;
    Start();
    if (!Send(0xA1)) return data;
    for (int i = 0; i < n; ++i)
      data.push_back(Receive(i + 1 < n));
    Stop();
    return data;
  }
  void WaitWriteCycle() { Clock.Advance(Part.Facts().WriteCycleUs); }
};

TEST(I2CPart, PageBufferWrapsInsideThePage) {
  TBus bus(256); // 24C02: 8-byte pages
  std::vector<std::uint8_t> frame{0xA0, 0x06};
  for (int i = 0; i < 10; ++i)
    frame.push_back(static_cast<std::uint8_t>(0x10 + i));
  EXPECT_EQ(bus.Write(frame), std::vector<bool>(12, true));
  const auto& m = bus.Part.Memory;
  // 6, 7, then 0..7 of the same page again: the last two overwrite 0x06, 0x07.
  EXPECT_EQ(m[0], 0x12);
  EXPECT_EQ(m[5], 0x17);
  EXPECT_EQ(m[6], 0x18);
  EXPECT_EQ(m[7], 0x19);
  EXPECT_EQ(m[8], 0xFF);
  EXPECT_EQ(bus.Part.WriteCycles, 1u);
  EXPECT_TRUE(bus.Part.Trace.empty());
}

// Pages by data sheet: 16 bytes on a 24C04, 8 on the PCF8594 and PCF8598.
TEST(I2CPart, PageSizeFollowsThePart) {
  struct TCase {
    std::uint32_t Capacity;
    const char* Name;
    std::uint32_t Page;
  };
  for (const TCase& c : {TCase{512, "24C04", 16}, TCase{512, "PCF8594", 8},
                         TCase{1024, "PCF8598", 8}, TCase{1024, "24C08", 16}}) {
    SCOPED_TRACE(c.Name);
    TBus bus(c.Capacity, 8, 0, c.Name);
    std::vector<std::uint8_t> frame{0xA0, 0x00};
    for (std::uint32_t i = 0; i < c.Page + 1; ++i)
      frame.push_back(static_cast<std::uint8_t>(0x10 + i));
    bus.Write(frame);
    // One byte more than a page wraps to the page's first byte.
    EXPECT_EQ(bus.Part.Memory[0], 0x10 + c.Page);
    EXPECT_EQ(bus.Part.Memory[c.Page - 1], 0x10 + c.Page - 1);
    EXPECT_EQ(bus.Part.Memory[c.Page], 0xFF);
  }
}

TEST(I2CPart, NoAcknowledgeDuringTheWriteCycle) {
  TBus bus(256);
  bus.Write({0xA0, 0x00, 0x55});
  EXPECT_EQ(bus.Write({0xA0}), std::vector<bool>{false});
  bus.WaitWriteCycle();
  EXPECT_EQ(bus.Write({0xA0}), std::vector<bool>{true});
}

TEST(I2CPart, SequentialReadRollsOnUntilTheMasterLeavesAByte) {
  TBus bus(256);
  for (int i = 0; i < 256; ++i)
    bus.Part.Memory[i] = static_cast<std::uint8_t>(i ^ 0x5A);
  EXPECT_EQ(bus.Read(0xFE, 4), (std::vector<std::uint8_t>{0xFE ^ 0x5A, 0xFF ^ 0x5A, 0x5A, 0x01 ^ 0x5A}));
  // The part let go of SDA after the unacknowledged byte: the bus is free.
  EXPECT_TRUE(bus.Sda());
  EXPECT_EQ(bus.Read(0x10, 1), std::vector<std::uint8_t>{0x10 ^ 0x5A});
}

TEST(I2CPart, ControlByteSelectsBlocksOrTheChip) {
  struct TCase {
    std::uint32_t Capacity;
    std::uint8_t Control;
    bool Ack;
    std::uint32_t Cell; // where the byte lands when acknowledged
  };
  const TCase cases[] = {
      {256, 0xA0, true, 0x33},   {256, 0xA2, false, 0}, // A0 pin is low
      {512, 0xA2, true, 0x133},  {512, 0xA4, false, 0}, // 24C04: one block bit
      {2048, 0xAE, true, 0x733}, {256, 0xB0, false, 0}, // 24C16: three; other device type
  };
  for (const TCase& c : cases) {
    TBus bus(c.Capacity);
    const auto acks = bus.Write({c.Control, 0x33, 0x5A});
    EXPECT_EQ(acks[0], c.Ack) << std::hex << int(c.Control);
    if (c.Ack) {
      EXPECT_EQ(bus.Part.Memory[c.Cell], 0x5A);
    }
  }
}

TEST(I2CPart, WritesNeedPin7AsThePartWantsIt) {
  struct TCase {
    std::uint8_t Pin7Kind; // the part's pin-7 mode
    std::uint8_t Level;    // what P8 is driven to
    bool Stored;
  };
  const TCase cases[] = {{0, 0, true}, {0, 1, false}, {1, 1, true}, {1, 0, false}, {2, 1, true}};
  for (const TCase& c : cases) {
    TBus bus(256, 8, c.Pin7Kind);
    bus.Pins.SetLogicState(PinP8, c.Level);
    bus.Write({0xA0, 0x10, 0x77});
    EXPECT_EQ(bus.Part.Memory[0x10] == 0x77, c.Stored) << int(c.Pin7Kind) << "/" << int(c.Level);
  }
}

TEST(I2CPart, AddressByteVariantsAndTwoByteAddresses) {
  TBus x01(128, 0); // X24C01: (address << 1) | R/W
  x01.Write({0x7F << 1, 0x42});
  EXPECT_EQ(x01.Part.Memory[0x7F], 0x42);
  TBus big(32768, 16); // 24C256
  big.Write({0xA0, 0x7F, 0xFE, 1, 2});
  EXPECT_EQ(big.Part.Memory[0x7FFE], 1);
  EXPECT_EQ(big.Part.Memory[0x7FFF], 2);
}

// A bus phase shorter than the data sheet's minimum: the part says so in its
// trace and takes no part in the transaction (no acknowledge, nothing written).
TEST(I2CPart, RefusesABusPhaseTooShort) {
  struct TCase {
    const char* Name;
    std::function<void(TBus&)> Run;
    const char* Trace;
  };
  auto controlByte = [](TBus& b) { b.Send(0xA0); };
  const TCase cases[] = {
      {"clock at 250 kHz",
       [](TBus& b) {
         b.HalfUs = 2;
         b.Start();
         b.Send(0xA0);
       },
       "START hold"},
      {"SCL low",
       [&](TBus& b) {
         b.Start();
         b.Line(PinP6, true);
         b.Half(3);
         b.Line(PinP2, true);
         b.Half();
         b.Line(PinP2, false);
         controlByte(b);
       },
       "SCL low"},
      {"SCL high",
       [&](TBus& b) {
         b.Start();
         b.Line(PinP6, true);
         b.Half();
         b.Line(PinP2, true);
         b.Half(1);
         b.Line(PinP2, false);
         controlByte(b);
       },
       "SCL high"},
      {"bus free time",
       [&](TBus& b) {
         b.Start();
         b.Send(0xA0);
         b.Line(PinP6, false);
         b.Half();
         b.Line(PinP2, true);
         b.Half();
         b.Line(PinP6, true); // STOP
         b.Half(1);
         b.Line(PinP6, false); // and START right after it
         b.Half();
         b.Line(PinP2, false);
         controlByte(b);
       },
       "bus free time"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TBus bus(256);
    c.Run(bus);
    ASSERT_FALSE(bus.Part.Trace.empty());
    EXPECT_EQ(bus.Part.Trace.back().rfind(c.Trace, 0), 0u) << bus.Part.Trace.back();
  }
  // Refused: a write with a short SCL high time stores nothing.
  TBus bus(256);
  bus.HalfUs = 3;
  const auto acks = bus.Write({0xA0, 0x00, 0x12});
  EXPECT_FALSE(acks[0]);
  EXPECT_EQ(bus.Part.Memory[0], 0xFF);
  EXPECT_EQ(bus.Part.WriteCycles, 0u);
}

} // namespace
