#pragma once

#include <cstdint>
#include <string>

// Units of the scope: times in picoseconds, voltages in microvolts, samples
// in converter counts (62.0606 per volt).
constexpr double ScopeCountsPerVolt = 62.0606;
constexpr double MicrovoltsPerCount = 16113.2828235627757385;

// Nearest integer, halves to the even neighbour.
std::int64_t RoundEven(double x);

// "1.5 ms" -> 1 500 000 000; units s, ms/m, us/u, ns/n, ps/p or none.
// False when the text does not parse or the time does not fit.
bool ParseTime(const std::string& text, std::int64_t& picoseconds);
// "250mV" -> 250 000; units v, mv/m, uv/u or none.
bool ParseVoltage(const std::string& text, std::int32_t& microvolts);

// "%.*n": the value with thousands separators and a fixed number of decimals.
std::string FormatNumber(double value, int decimals);
// "%g"
std::string FormatGeneral(double value);
// Four significant digits with an SI prefix: "300.0 µs", "3.333 kHz", "1.250 V", "0 s".
std::string FormatSI(double value, const std::string& unit);

// 1500 -> "1.500ns"; below 1000 ps (negative times too) in ps.
std::string FormatTime(std::int64_t picoseconds);
// With divider 0 chooses uV, mV or V by magnitude, sets divider and unit and
// formats with 0, 3 or 6 decimals; with a divider set, "%g" of the value over it.
std::string FormatValue(std::int64_t microvolts, std::int64_t& divider, std::string& unit);

// The ruler's nice step for a raw step a.
std::int64_t NiceNumber(std::int64_t a);

// Conversions of a channel strip of height h, range R and offset O (microvolts).
double SampleVolts(std::uint16_t counts);
std::int64_t SamplePixels(std::uint16_t counts, int h, std::int32_t range);
std::int64_t MicrovoltsToRow(std::int64_t microvolts, int h, std::int32_t range,
                             std::int32_t offset);
std::int64_t RowToMicrovolts(int y, int h, std::int32_t range, std::int32_t offset);
std::int32_t ShiftedOffset(std::int32_t offset, int dy, int h, std::int32_t range);
