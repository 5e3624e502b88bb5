#include "tools/selftest.h"

namespace {

constexpr std::array<std::uint8_t, 6> Z{2, 2, 2, 2, 2, 2};
constexpr std::array<std::uint8_t, 6> L{0, 0, 0, 0, 0, 0};
constexpr std::array<std::uint8_t, 6> H{1, 1, 1, 1, 1, 1};

// Limits of P1, the six logic pins and P9.
constexpr std::array<float, 16> Lim(float p1Lo, float p1Hi, float lo, float hi, float p9Lo,
                                    float p9Hi) {
  return {p1Lo, p1Hi, lo, hi, lo, hi, lo, hi, lo, hi, lo, hi, lo, hi, p9Lo, p9Hi};
}
// Pull-ups on P2 and P6 with the others idle.
constexpr std::array<float, 16> PullUps(float lo, float hi, float p9Lo, float p9Hi) {
  return {0, 0.25f, lo, hi, 0, 0.25f, 0, 0.25f, lo, hi, 0, 0.25f, 0, 0.25f, p9Lo, p9Hi};
}
constexpr std::array<float, 16> Idle = Lim(0, 0.25f, 0, 0.25f, 0, 0.25f);
constexpr std::array<float, 16> None{};

} // namespace

const std::array<TTestPat, 16> SelfTestSteps = {{
    {TestPrompt, "5V Tests. Close J1 and press a key to continue", 0, Z, 0, 0, None, 0},
    {TestPins, "Test1:  P1=0V, P2=Z, P3=Z, P4=Z, P6=Z, P7=Z, P8=Z, P9=0V", 0, Z, 0, 0, Idle, 100},
    {TestPins, "Test2:  P1=8V, P2=Z, P3=Z, P4=Z, P6=Z, P7=Z, P8=Z, P9=0V", 15, Z, 0, 0,
     Lim(7.70f, 8.30f, 0, 0.25f, 0, 0.25f), 200},
    {TestPins, "Test3:  P1=9V, P2=Z, P3=Z, P4=Z, P6=Z, P7=Z, P8=Z, P9=0V", 11, Z, 0, 0,
     Lim(8.70f, 9.30f, 0, 0.25f, 0, 0.25f), 100},
    {TestPins, "Test4:  P1=10V, P2=Z, P3=Z, P4=Z, P6=Z, P7=Z, P8=Z, P9=0V", 9, Z, 0, 0,
     Lim(9.70f, 10.30f, 0, 0.25f, 0, 0.25f), 100},
    {TestPins, "Test5:  P1=11V, P2=Z, P3=Z, P4=Z, P6=Z, P7=Z, P8=Z, P9=0V", 7, Z, 0, 0,
     Lim(10.70f, 11.30f, 0, 0.25f, 0, 0.25f), 100},
    {TestPins, "Test6:  P1=12V, P2=Z, P3=Z, P4=Z, P6=Z, P7=Z, P8=Z, P9=0V", 3, Z, 0, 0,
     Lim(11.70f, 12.30f, 0, 0.25f, 0, 0.25f), 100},
    {TestPins, "Test7:  P1=13V, P2=Z, P3=Z, P4=Z, P6=Z, P7=Z, P8=Z, P9=0V", 1, Z, 0, 0,
     Lim(12.70f, 13.30f, 0, 0.25f, 0, 0.25f), 100},
    {TestPins, "Test20: P1=0V, P2=Z, P3=Z, P4=Z, P6=Z, P7=Z, P8=Z, P9=5V", 0, Z, 1, 0,
     PullUps(3.00f, 4.00f, 4.40f, 5.25f), 100},
    {TestPins, "Test21: P1=0V, P2=L, P3=L, P4=L, P6=L, P7=L, P8=L, P9=5V", 0, L, 1, 0,
     Lim(0, 0.25f, 0, 0.25f, 4.40f, 5.25f), 100},
    {TestPins, "Test22: P1=0V, P2=H, P3=H, P4=H, P6=H, P7=H, P8=H, P9=5V", 0, H, 1, 0,
     Lim(0, 0.25f, 4.00f, 5.25f, 4.40f, 5.25f), 100},
    {TestPrompt, "3.3V Tests. Open J1 and press a key to continue", 0, Z, 0, 0, None, 0},
    {TestPins, "Test40: P1=0V, P2=Z, P3=Z, P4=Z, P6=Z, P7=Z, P8=Z, P9=3.3V", 0, Z, 1, 0,
     PullUps(2.50f, 3.30f, 3.00f, 3.70f), 100},
    {TestPins, "Test41: P1=0V, P2=L, P3=L, P4=L, P6=L, P7=L, P8=L, P9=3.3V", 0, L, 1, 0,
     Lim(0, 0.25f, 0, 0.25f, 3.00f, 3.70f), 100},
    {TestPins, "Test42: P1=0V, P2=H, P3=H, P4=H, P6=H, P7=H, P8=H, P9=3.3V", 0, H, 1, 0,
     Lim(0, 0.25f, 3.00f, 3.70f, 3.00f, 3.70f), 100},
    {TestIdentify, "Test60", 0, Z, 0, 0, None, 0},
}};
