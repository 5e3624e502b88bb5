#pragma once

#include <cstddef>
#include <cstdint>

// Command group 0x50 of tmMotorola: the MC68HC908 monitor mode. The module
// raises IRQ (P1) into the monitor window, resets the chip, sends the eight
// security bytes and then talks to the monitor ROM over PTA0 at the serial
// link's rate. Reads go through the monitor's READ/IREAD; EEPROM bytes and
// the flash are programmed by routines of the module that drive the parts'
// control registers from the monitor.
constexpr std::uint8_t Hc908Group = 0x50;
constexpr std::uint16_t CmdHc908Connect = 0x5001;
constexpr std::uint16_t CmdHc908Read = 0x5002;
constexpr std::uint16_t CmdHc908BaudProbe = 0x5003;
constexpr std::uint16_t CmdHc908WriteRegister = 0x5004;
constexpr std::uint16_t CmdHc908ProgramEeprom = 0x5005;
// Ours: the flash arrays (FLCR/FLBPR procedure run by the module).
constexpr std::uint16_t CmdHc908FlashErase = 0x5006;   // a row, or the whole array
constexpr std::uint16_t CmdHc908FlashProgram = 0x5007; // up to one page of 8 bytes

// Request fields.
constexpr std::size_t Hc908Address = 3;      // device address, least significant first
constexpr std::size_t Hc908Count = 7;        // read: at most Hc908MaxRead; reply: the count read
constexpr std::size_t Hc908Data = 8;         // read reply, register and EEPROM value, flash data
constexpr std::size_t Hc908PowerSetup = 8;   // connect: power-up time (low byte)
constexpr std::size_t Hc908Reset0 = 9;       // connect: reset held low (low byte)
constexpr std::size_t Hc908Reset1 = 10;      // connect: time after reset (low byte)
constexpr std::size_t Hc908UseSecurity = 11; // connect: 1 when the bytes below are sent
constexpr std::size_t Hc908Security = 12;    // connect: the eight security bytes
constexpr std::size_t Hc908ControlReg = 9;   // 0x5005: EEPROM control register, low byte first
constexpr std::size_t Hc908WriteMs = 11;     // 0x5005: byte write time, ms
// 0x5006 / 0x5007: the array's FLCR and FLBPR addresses (low byte first).
constexpr std::size_t Hc908FlashControl = 16;
constexpr std::size_t Hc908FlashProtect = 18;
constexpr std::size_t Hc908EraseMass = 7; // 0x5006: 1 erases the whole array, 0 one row

constexpr std::uint8_t Hc908MaxRead = 16;
constexpr std::uint8_t Hc908SecurityLength = 8;
constexpr int Hc908FlashPage = 8; // bytes programmed in one go
constexpr int Hc908FlashRow = 64; // the smallest erase block

// 0x5003: the probe's fixed bytes 8..14.
constexpr std::uint8_t Hc908Probe[7] = {100, 100, 1, 0x55, 0x5A, 0xA5, 0xAA};

// The monitor window on IRQ (P1), volts.
constexpr float Hc908IrqVoltsLow = 7.0f;
constexpr float Hc908IrqVoltsHigh = 8.5f;

// Where the security bytes sit in the map.
constexpr std::uint32_t Hc908SecurityAt = 0xFFF6;

// The parts' registers.
constexpr std::uint32_t Hc908Ee1Control = 0xFE1D;
constexpr std::uint32_t Hc908Ee1Protect = 0xFE1C;
constexpr std::uint32_t Hc908Ee1DivHigh = 0xFE1A;
constexpr std::uint32_t Hc908Ee1DivLow = 0xFE1B;
constexpr std::uint32_t Hc908Ee2Control = 0xFE19;  // routine set 2
constexpr std::uint32_t Hc908Ee2ControlA = 0xFF7D; // routine set 3
constexpr std::uint32_t Hc908Ee2Protect = 0xFE18;
constexpr std::uint32_t Hc908Ee2DivHigh = 0xFF7A;
constexpr std::uint32_t Hc908Ee2DivLow = 0xFF7B;
constexpr std::uint32_t Hc908Flash1Control = 0xFE0B;
constexpr std::uint32_t Hc908Flash1Protect = 0xFF80;
constexpr std::uint32_t Hc908Flash2Control = 0xFE11;
constexpr std::uint32_t Hc908Flash2Protect = 0xFF81;

// The monitor's rate follows the part's oscillator: a bus of a quarter of
// it, 256 bus clocks a bit (4800 baud at 4.9152 MHz).
constexpr double Hc908MonitorRateOf(double oscillatorKHz) {
  return oscillatorKHz * 1000.0 / 1024.0;
}
