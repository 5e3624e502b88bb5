#include "devices/configreg.h"

#include <bit>
#include <iterator>

namespace {

constexpr const char* OnOff = "On,Off";
constexpr const char* DisEn = "Disabled,Enabled";
constexpr const char* EnDis = "Enabled,Disabled";
constexpr const char* IntExt = "Internal,External";
constexpr const char* FourOsc = "LP,XT,HS,RC";
constexpr const char* PicRcOsc = R"(LP,XT,HS,"EC I/O","INTRC I/O","INTRC CLKOUT","ER I/O","ER CLKOUT")";

// The register layouts as data: a caption per layout, then every field with
// its layout's number, in the dialog's order. Choices are comma text (empty:
// "False", "True"); a mask of 0 means one bit; the kinds other than 0 are the
// PIC words whose fields need more than a shift (see ReadItem, WriteItem).
struct TLayoutField {
  std::uint8_t Layout;
  const char* Name;
  const char* Choices;
  std::int32_t Address;
  std::uint8_t ByteIndex;
  std::uint8_t Bit;
  std::uint8_t Mask;
  std::uint16_t Kind;
};

// clang-format off
constexpr const char* LayoutTitles[] = {
    "Config Register", // 1
    "Config Register", // 2
    "Config Register", // 3
    "Config Register", // 4
    "Config Register", // 5
    "Config Register", // 6
    "Config Register", // 7
    "Config Register", // 8
    "Lock Bits", // 9
    "Lock Bits", // 10
    "Lock Bits", // 11
    "Fuse Bits", // 12
    "Fuse Bits", // 13
    "Fuse Bits", // 14
    "Fuse Bits", // 15
    "Fuse Bits", // 16
    "Fuse Bits", // 17
    "Fuse Bits", // 18
    "Fuse Bits", // 19
    "Fuse Bits", // 20
    "Fuse Bits", // 21
    "Fuse Bits", // 22
    "Fuse Bits", // 23
    "Fuse Bits", // 24
    "Fuse Bits", // 25
    "Fuse Bits", // 26
    "Lock Bits", // 27
    "User Fuses", // 28
    "Lock Bits", // 29
    "Configuration Bits", // 30
    "Configuration Bits", // 31
    "Configuration Bits", // 32
    "Configuration Bits", // 33
    "Configuration Bits", // 34
    "Configuration Bits", // 35
    "Configuration Bits", // 36
    "Configuration Bits", // 37
    "Configuration Bits", // 38
    "Configuration Bits", // 39
    "Configuration Bits", // 40
    "Configuration Bits", // 41
    "Configuration Bits", // 42
    "Fuse Bits", // 43
    "Fuse Bits", // 44
    "Lock Bits", // 45
    "Fuse Bits", // 46
    "Fuse Bits", // 47
};

constexpr TLayoutField LayoutFields[] = {
  // layout, name, choices, address, byte, bit, mask, kind
    {1, "EEON", "", 0x103F, 0, 0, 0, 0},
    {1, "ROMON", "", 0x103F, 0, 1, 0, 0},
    {1, "NOCOP", "", 0x103F, 0, 2, 0, 0},
    {1, "NOSEC", "", 0x103F, 0, 3, 0, 0},
    {2, "EEON", "", 0x3F, 0, 0, 0, 0},
    {2, "ROMON", "", 0x3F, 0, 1, 0, 0},
    {2, "NOCOP", "", 0x3F, 0, 2, 0, 0},
    {2, "NOSEC", "", 0x3F, 0, 3, 0, 0},
    {2, "PAREN", "", 0x3F, 0, 4, 0, 0},
    {2, "CLKX", "", 0x3F, 0, 5, 0, 0},
    {2, "ROMAD", "", 0x3F, 0, 7, 0, 0},
    {3, "EEON", "", 0x3F, 0, 0, 0, 0},
    {3, "ROMON", "", 0x3F, 0, 1, 0, 0},
    {3, "NOCOP", "", 0x3F, 0, 2, 0, 0},
    {3, "NOSEC", "", 0x3F, 0, 3, 0, 0},
    {3, "PAREN", "", 0x3F, 0, 4, 0, 0},
    {3, "CLKX", "", 0x3F, 0, 5, 0, 0},
    {3, "NWCOP", "", 0x3F, 0, 6, 0, 0},
    {3, "ROMAD", "", 0x3F, 0, 7, 0, 0},
    {4, "EEON", "", 0x103F, 0, 0, 0, 0},
    {4, "NOCOP", "", 0x103F, 0, 2, 0, 0},
    {4, "EE0", "", 0x103F, 0, 4, 0, 0},
    {4, "EE1", "", 0x103F, 0, 5, 0, 0},
    {4, "EE2", "", 0x103F, 0, 6, 0, 0},
    {4, "EE3", "", 0x103F, 0, 7, 0, 0},
    {5, "EEON", "", 0x3F, 0, 0, 0, 0},
    {5, "ROMON", "", 0x3F, 0, 1, 0, 0},
    {5, "NOCOP", "", 0x3F, 0, 2, 0, 0},
    {5, "NOSEC", "", 0x3F, 0, 3, 0, 0},
    {5, "PAREN", "", 0x3F, 0, 4, 0, 0},
    {5, "CLK4X", "", 0x3F, 0, 5, 0, 0},
    {5, "FREEZ", "", 0x3F, 0, 6, 0, 0},
    {5, "ROMAD", "", 0x3F, 0, 7, 0, 0},
    {6, "EEON", "", 0x3F, 0, 0, 0, 0},
    {6, "ROMON", "", 0x3F, 0, 1, 0, 0},
    {6, "NOCOP", "", 0x3F, 0, 2, 0, 0},
    {6, "NOSEC", "", 0x3F, 0, 3, 0, 0},
    {6, "PAREN", "", 0x3F, 0, 4, 0, 0},
    {6, "CLK4X", "", 0x3F, 0, 5, 0, 0},
    {6, "MBSP", "", 0x3F, 0, 6, 0, 0},
    {6, "ROMAD", "", 0x3F, 0, 7, 0, 0},
    {7, "EEON", "", 0x3F, 0, 0, 0, 0},
    {7, "ROMON", "", 0x3F, 0, 1, 0, 0},
    {7, "NOCOP", "", 0x3F, 0, 2, 0, 0},
    {7, "NOSEC", "", 0x3F, 0, 3, 0, 0},
    {7, "PAREN", "", 0x3F, 0, 4, 0, 0},
    {7, "ROMAD", "", 0x3F, 0, 7, 0, 0},
    {8, "EEON", "", 0x3FE, 0, 0, 0, 0},
    {8, "ROMON", "", 0x3FE, 0, 1, 0, 0},
    {8, "NOCOP", "", 0x3FE, 0, 2, 0, 0},
    {8, "NOSEC", "", 0x3FE, 0, 3, 0, 0},
    {8, "PAREN", "", 0x3FE, 0, 4, 0, 0},
    {8, "xxx0", "", 0x3FE, 0, 5, 0, 0},
    {8, "xxx1", "", 0x3FE, 0, 6, 0, 0},
    {8, "ROMAD", "", 0x3FE, 0, 7, 0, 0},
    {9, "LB1", "", 0, 0, 1, 0, 0},
    {9, "LB2", "", 0, 0, 2, 0, 0},
    {10, "LB1", "", 0, 0, 7, 0, 0},
    {10, "LB2", "", 0, 0, 6, 0, 0},
    {10, "LB3", "", 0, 0, 5, 0, 0},
    {11, "LB1", "", 0, 0, 0, 0, 0},
    {11, "LB2", "", 0, 0, 1, 0, 0},
    {11, "BLB01", "", 0, 0, 2, 0, 0},
    {11, "BLB02", "", 0, 0, 3, 0, 0},
    {11, "BLB11", "", 0, 0, 4, 0, 0},
    {11, "BLB12", "", 0, 0, 5, 0, 0},
    {12, "FSTRT", "", 0, 0, 0, 0, 0},
    {13, "CKSEL0", "", 0, 0, 0, 0, 0},
    {13, "CKSEL1", "", 0, 0, 1, 0, 0},
    {13, "CKSEL2", "", 0, 0, 2, 0, 0},
    {13, "BODEN", "", 0, 0, 3, 0, 0},
    {13, "BODLEVEL", "", 0, 0, 4, 0, 0},
    {14, "RCEN", "", 0, 0, 0, 0, 0},
    {15, "CKSEL0", "", 0, 0, 0, 0, 0},
    {15, "CKSEL1", "", 0, 0, 1, 0, 0},
    {15, "CKSEL2", "", 0, 0, 2, 0, 0},
    {15, "BODEN", "", 0, 0, 3, 0, 0},
    {15, "BODLEVEL", "", 0, 0, 4, 0, 0},
    {16, "FSTRT", "", 0, 0, 0, 0, 0},
    {17, "FSTRT", "", 0, 0, 0, 0, 0},
    {18, "CKSEL0", "", 0, 0, 0, 0, 0},
    {18, "CKSEL1", "", 0, 0, 1, 0, 0},
    {18, "CKSEL2", "", 0, 0, 2, 0, 0},
    {18, "CKSEL3", "", 0, 0, 3, 0, 0},
    {18, "RSTDISBL", "", 0, 0, 4, 0, 0},
    {18, "SPIEN", "", 0, 0, 5, 0, 0},
    {18, "BODEN", "", 0, 0, 6, 0, 0},
    {18, "BODLEVEL", "", 0, 0, 7, 0, 0},
    {19, "CKSEL0", "", 0, 0, 0, 0, 0},
    {19, "CKSEL1", "", 0, 0, 1, 0, 0},
    {19, "RSTDISBL", "", 0, 0, 4, 0, 0},
    {19, "SPIEN", "", 0, 0, 5, 0, 0},
    {19, "BODEN", "", 0, 0, 6, 0, 0},
    {19, "BODLEVEL", "", 0, 0, 7, 0, 0},
    {20, "CKSEL0", "", 0, 0, 0, 0, 0},
    {20, "CKSEL1", "", 0, 0, 1, 0, 0},
    {20, "CKSEL2", "", 0, 0, 2, 0, 0},
    {20, "CKSEL3", "", 0, 0, 3, 0, 0},
    {20, "SUT0", "", 0, 0, 4, 0, 0},
    {20, "SUT1", "", 0, 0, 5, 0, 0},
    {20, "BODEN", "", 0, 0, 6, 0, 0},
    {20, "BODLEVEL", "", 0, 0, 7, 0, 0},
    {20, "BOOTRST", "", 0, 1, 0, 0, 0},
    {20, "BOOTSZ0", "", 0, 1, 1, 0, 0},
    {20, "BOOTSZ1", "", 0, 1, 2, 0, 0},
    {20, "EESAVE", "", 0, 1, 3, 0, 0},
    {20, "CKOPT", "", 0, 1, 4, 0, 0},
    {20, "SPIEN", "", 0, 1, 5, 0, 0},
    {20, "WDTON", "", 0, 1, 6, 0, 0},
    {20, "RSTDISBL", "", 0, 1, 7, 0, 0},
    {21, "CKSEL0", "", 0, 0, 0, 0, 0},
    {21, "CKSEL1", "", 0, 0, 1, 0, 0},
    {21, "CKSEL2", "", 0, 0, 2, 0, 0},
    {21, "CKSEL3", "", 0, 0, 3, 0, 0},
    {21, "SUT0", "", 0, 0, 4, 0, 0},
    {21, "SUT1", "", 0, 0, 5, 0, 0},
    {21, "BODEN", "", 0, 0, 6, 0, 0},
    {21, "BODLEVEL", "", 0, 0, 7, 0, 0},
    {21, "BOOTRST", "", 0, 1, 0, 0, 0},
    {21, "BOOTSZ0", "", 0, 1, 1, 0, 0},
    {21, "BOOTSZ1", "", 0, 1, 2, 0, 0},
    {21, "EESAVE", "", 0, 1, 3, 0, 0},
    {21, "CKOPT", "", 0, 1, 4, 0, 0},
    {21, "SPIEN", "", 0, 1, 5, 0, 0},
    {21, "JTAGEN", "", 0, 1, 6, 0, 0},
    {21, "OCDEN", "", 0, 1, 7, 0, 0},
    {22, "SUT0", "", 0, 0, 0, 0, 0},
    {22, "SUT1", "", 0, 0, 1, 0, 0},
    {22, "EESAVE", "", 0, 0, 3, 0, 0},
    {23, "CKSEL0", "", 0, 0, 0, 0, 0},
    {23, "CKSEL1", "", 0, 0, 1, 0, 0},
    {23, "CKSEL2", "", 0, 0, 2, 0, 0},
    {23, "CKSEL3", "", 0, 0, 3, 0, 0},
    {23, "SUT0", "", 0, 0, 4, 0, 0},
    {23, "SUT1", "", 0, 0, 5, 0, 0},
    {23, "BODEN", "", 0, 0, 6, 0, 0},
    {23, "BODLEVEL", "", 0, 0, 7, 0, 0},
    {23, "BOOTRST", "", 0, 1, 0, 0, 0},
    {23, "BOOTSZ0", "", 0, 1, 1, 0, 0},
    {23, "BOOTSZ1", "", 0, 1, 2, 0, 0},
    {23, "EESAVE", "", 0, 1, 3, 0, 0},
    {23, "CKOPT", "", 0, 1, 4, 0, 0},
    {23, "SPIEN", "", 0, 1, 5, 0, 0},
    {23, "JTAGEN", "", 0, 1, 6, 0, 0},
    {23, "OCDEN", "", 0, 1, 7, 0, 0},
    {23, "WDTON", "", 0, 2, 0, 0, 0},
    {23, "M103C", "", 0, 2, 1, 0, 0},
    {24, "CKSEL0", "", 0, 0, 0, 0, 0},
    {24, "CKSEL1", "", 0, 0, 1, 0, 0},
    {24, "CKSEL2", "", 0, 0, 2, 0, 0},
    {24, "BODEN", "", 0, 0, 3, 0, 0},
    {24, "BODLEVEL", "", 0, 0, 4, 0, 0},
    {24, "SPIEN", "", 0, 0, 5, 0, 0},
    {24, "BOOTRST", "", 0, 0, 6, 0, 0},
    {25, "CKSEL0", "", 0, 0, 0, 0, 0},
    {25, "CKSEL1", "", 0, 0, 1, 0, 0},
    {25, "CKSEL2", "", 0, 0, 2, 0, 0},
    {25, "CKSEL3", "", 0, 0, 3, 0, 0},
    {25, "BODEN", "", 0, 0, 6, 0, 0},
    {25, "BODLEVEL", "", 0, 0, 7, 0, 0},
    {25, "BOOTRST", "", 0, 1, 0, 0, 0},
    {25, "BOOTSZ0", "", 0, 1, 1, 0, 0},
    {25, "BOOTSZ1", "", 0, 1, 2, 0, 0},
    {26, "CKSEL0", "", 0, 0, 0, 0, 0},
    {26, "CKSEL1", "", 0, 0, 1, 0, 0},
    {26, "CKSEL2", "", 0, 0, 2, 0, 0},
    {26, "CKSEL3", "", 0, 0, 3, 0, 0},
    {26, "BODEN", "", 0, 0, 6, 0, 0},
    {26, "BODLEVEL", "", 0, 0, 7, 0, 0},
    {26, "BOOTRST", "", 0, 1, 0, 0, 0},
    {26, "BOOTSZ0", "", 0, 1, 1, 0, 0},
    {26, "BOOTSZ1", "", 0, 1, 2, 0, 0},
    {26, "EESAVE", "", 0, 1, 3, 0, 0},
    {26, "JTAGEN", "", 0, 1, 6, 0, 0},
    {26, "OCDEN", "", 0, 1, 7, 0, 0},
    {27, "LB1", "", 0, 0, 0, 0, 0},
    {27, "LB2", "", 0, 0, 1, 0, 0},
    {27, "LB3", "", 0, 0, 2, 0, 0},
    {28, "FUSE1", "", 0, 0, 0, 0, 0},
    {28, "FUSE2", "", 0, 0, 1, 0, 0},
    {28, "FUSE3", "", 0, 0, 2, 0, 0},
    {28, "FUSE4", "", 0, 0, 3, 0, 0},
    {29, "LB1", "", 0, 0, 2, 0, 0},
    {29, "LB2", "", 0, 0, 3, 0, 0},
    {29, "LB3", "", 0, 0, 4, 0, 0},
    {30, "Oscilator", R"(LP,XT,HS,RC,"EC-OSC2 as Clock Out","EC-OSC2 as RA6","HS-PLL Enabled","RC-OSC2 as RA6")", 0x300001, 0, 0, 0x7, 0},
    {30, "Osc Switch Enable", "", 0x300001, 0, 5, 0, 0},
    {30, "Power Up Timer", EnDis, 0x300002, 0, 0, 0, 0},
    {30, "Brown Out Detect", DisEn, 0x300002, 0, 1, 0, 0},
    {30, "Brown Out Voltage", "4.5V,4.2V,2.7V,2.0V", 0x300002, 0, 2, 0x3, 0},
    {30, "Watchdog Timer", DisEn, 0x300003, 0, 0, 0, 0},
    {30, "Watchdog Postscaler", "1:1,1:2,1:4,1:8,1:16,1:32,1:64,1:128", 0x300003, 0, 1, 0x7, 0},
    {30, "CCP2 Mux", "RB3,RC1", 0x300005, 0, 0, 0, 0},
    {30, "Low Voltage Program", DisEn, 0x300006, 0, 2, 0, 0},
    {30, "Background Debug", "", 0x300006, 0, 7, 0, 0},
    {30, "Stack Overflow Reset", DisEn, 0x300006, 0, 0, 0, 0},
    {30, "Code Protect 00200-01FFF", "", 0x300008, 0, 0, 0, 0},
    {30, "Code Protect 02000-03FFF", "", 0x300008, 0, 2, 0, 0},
    {30, "Code Protect 04000-05FFF", "", 0x300008, 0, 3, 0, 0},
    {30, "Code Protect 06000-07FFF", "", 0x300008, 0, 4, 0, 0},
    {30, "Data EE Read Protect", OnOff, 0x300009, 0, 7, 0, 0},
    {30, "Code Boot Protect", "", 0x300009, 0, 6, 0, 0},
    {30, "Table Write Protect 00200-01FFF", "", 0x30000A, 0, 0, 0, 0},
    {30, "Table Write Protect 02000-03FFF", "", 0x30000A, 0, 1, 0, 0},
    {30, "Table Write Protect 04000-05FFF", "", 0x30000A, 0, 2, 0, 0},
    {30, "Table Write Protect 06000-07FFF", "", 0x30000A, 0, 3, 0, 0},
    {30, "Data EE Write Protect", "", 0x30000B, 0, 7, 0, 0},
    {30, "Table Write Protect Boot", "", 0x30000B, 0, 6, 0, 0},
    {30, "Config Write Protect", "", 0x30000B, 0, 5, 0, 0},
    {30, "Table Read Protect 00200-01FFF", "", 0x30000C, 0, 0, 0, 0},
    {30, "Table Read Protect 02000-03FFF", "", 0x30000C, 0, 1, 0, 0},
    {30, "Table Read Protect 04000-05FFF", "", 0x30000C, 0, 2, 0, 0},
    {30, "Table Read Protect 06000-07FFF", "", 0x30000C, 0, 3, 0, 0},
    {30, "Table Read Protect Boot", "", 0x30000D, 0, 6, 0, 0},
    {31, "Oscilator", R"(LP,XT,HS,"EXTCLK-RA6 is Port I/O","INTRC-RA6 is Port I/O","INTRC-RA6 is CLKOUT","EXTRC-RA6 is Port I/O","EXTRC-RA6 is CLKOUT")", 0x400E, 0, 0, 0x3, 1},
    {31, "Watchdog Timer", DisEn, 0x400E, 0, 2, 0, 0},
    {31, "Power Up Timer", EnDis, 0x400E, 0, 3, 0, 0},
    {31, "MCLR Select Bit", R"("RA5 as digital I/O, MCLR tied to VDD","RA5 as MCLR")", 0x400E, 0, 5, 0, 0},
    {31, "Brown Out Detect", DisEn, 0x400E, 0, 6, 0, 0},
    {31, "Low Voltage Program", DisEn, 0x400E, 0, 7, 0, 0},
    {31, "Data EE Read Protect", OnOff, 0x400F, 1, 0, 0, 0},
    {31, "Flash Program Write", R"("0000h-05FFh Write Protected","0000h-03FFh Write Protected","0000h-01FFh Write Protected","Write Protection Disable")", 0x400F, 1, 1, 0x3, 0},
    {31, "Background Debug", "", 0x400F, 1, 3, 0, 0},
    {31, "CCP Select", R"("CCP Function on RB3","CCP Function on RB2")", 0x400F, 1, 4, 0, 0},
    {31, "Code Protection", OnOff, 0x400F, 1, 5, 0, 0},
    {32, "Oscilator", FourOsc, 0x400E, 0, 0, 0x3, 0},
    {32, "Watchdog Timer", DisEn, 0x400E, 0, 2, 0, 0},
    {32, "Power Up Timer", EnDis, 0x400E, 0, 3, 0, 0},
    {32, "Brown Out Detect", DisEn, 0x400E, 0, 6, 0, 0},
    {32, "Low Voltage Program", DisEn, 0x400E, 0, 7, 0, 0},
    {32, "Data EE Read Protect", OnOff, 0x400F, 1, 0, 0, 0},
    {32, "Flash Program Write", DisEn, 0x400F, 1, 1, 0, 0},
    {32, "Code Protect", "All,1000h-1FFFh,1F00h-1FFFh,Off", 0x400E, 0, 4, 0x3, 2},
    {33, "Oscilator", FourOsc, 0x400E, 0, 0, 0x3, 0},
    {33, "Watchdog Timer", DisEn, 0x400E, 0, 2, 0, 0},
    {33, "Power Up Timer", EnDis, 0x400E, 0, 3, 0, 0},
    {33, "Brown Out Detect", DisEn, 0x400E, 0, 6, 0, 0},
    {33, "Low Voltage Program", DisEn, 0x400E, 0, 7, 0, 0},
    {33, "Data EE Read Protect", OnOff, 0x400F, 1, 0, 0, 0},
    {33, "Flash Program Write", DisEn, 0x400F, 1, 1, 0, 0},
    {33, "Code Protect", "All,0800h-0FFFh,0F00h-0FFFh,Off", 0x400E, 0, 4, 0x3, 2},
    {34, "Oscilator", FourOsc, 0x400E, 0, 0, 0x3, 0},
    {34, "Watchdog Timer", DisEn, 0x400E, 0, 2, 0, 0},
    {34, "Power Up Timer", EnDis, 0x400E, 0, 3, 0, 0},
    {34, "Brown Out Detect", DisEn, 0x400E, 0, 6, 0, 0},
    {34, "Low Voltage Program", DisEn, 0x400E, 0, 7, 0, 0},
    {34, "Data EE Read Protect", OnOff, 0x400F, 1, 0, 0, 0},
    {34, "Flash Program Write", DisEn, 0x400F, 1, 1, 0, 0},
    {34, "Code Protect", R"(All,"Not Supported","Not Supported",Off)", 0x400E, 0, 4, 0x3, 2},
    {35, "Oscilator", FourOsc, 0x400E, 0, 0, 0x3, 0},
    {35, "Watchdog Timer", DisEn, 0x400E, 0, 2, 0, 0},
    {35, "Power Up Timer", EnDis, 0x400E, 0, 3, 0, 0},
    {35, "Code Protect", OnOff, 0x400E, 0, 4, 0, 0},
    {35, "Brown Out Detect", DisEn, 0x400E, 0, 6, 0, 0},
    {36, "Oscilator", FourOsc, 0x400E, 0, 0, 0x3, 0},
    {36, "Watchdog Timer", DisEn, 0x400E, 0, 2, 0, 0},
    {36, "Power Up Timer", EnDis, 0x400E, 0, 3, 0, 0},
    {36, "Code Protect", OnOff, 0x400E, 0, 4, 0, 3},
    {37, "Oscilator", R"(LP,XT,HS,EC,"Internal RC No Clock","Internal RC Clockout","External RC No Clock","External RC Clockout")", 0x400E, 0, 0, 0x7, 0},
    {37, "Watchdog Timer", DisEn, 0x400E, 0, 3, 0, 0},
    {37, "Power Up Timer", EnDis, 0x400E, 0, 4, 0, 0},
    {37, "Master Clear Enable", IntExt, 0x400E, 0, 5, 0, 0},
    {37, "Brown Out Detect", DisEn, 0x400E, 0, 6, 0, 0},
    {37, "Code Protect", OnOff, 0x400E, 0, 7, 0, 0},
    {37, "Data EE Read Protect", OnOff, 0x400F, 1, 0, 0, 0},
    {38, "Oscilator", PicRcOsc, 0x400E, 0, 0, 0x13, 5},
    {38, "Watchdog Timer", DisEn, 0x400E, 0, 2, 0, 0},
    {38, "Power Up Timer", EnDis, 0x400E, 0, 3, 0, 0},
    {38, "Master Clear Enable", IntExt, 0x400E, 0, 5, 0, 0},
    {38, "Brown Out Detect", DisEn, 0x400E, 0, 6, 0, 0},
    {38, "Low Voltage Program", DisEn, 0x400E, 0, 7, 0, 0},
    {38, "Data EE Read Protect", OnOff, 0x400F, 1, 0, 0, 0},
    {38, "Code Protect", "All,0200h-07FFh,0400h-07FFh,Off", 0x400E, 1, 2, 0x3, 4},
    {39, "Oscilator", PicRcOsc, 0x400E, 0, 0, 0x13, 5},
    {39, "Watchdog Timer", DisEn, 0x400E, 0, 2, 0, 0},
    {39, "Power Up Timer", EnDis, 0x400E, 0, 3, 0, 0},
    {39, "Master Clear Enable", IntExt, 0x400E, 0, 5, 0, 0},
    {39, "Brown Out Detect", DisEn, 0x400E, 0, 6, 0, 0},
    {39, "Low Voltage Program", DisEn, 0x400E, 0, 7, 0, 0},
    {39, "Data EE Read Protect", OnOff, 0x400F, 1, 0, 0, 0},
    {39, "Code Protect", OnOff, 0x400F, 1, 5, 0, 0},
    {40, "Oscilator", "LP,XT,INTOSC,EXTRC", 0x7FE, 0, 0, 0x3, 0},
    {40, "Watchdog Timer", DisEn, 0x7FE, 0, 2, 0, 0},
    {40, "Code Protect", OnOff, 0x7FE, 0, 3, 0, 0},
    {40, "Master Clear Enable", IntExt, 0x7FE, 0, 4, 0, 0},
    {41, "Oscilator", FourOsc, 0x400E, 0, 0, 0x3, 0},
    {41, "Watchdog Timer", DisEn, 0x400E, 0, 2, 0, 0},
    {41, "Power Up Timer", EnDis, 0x400E, 0, 3, 0, 0},
    {41, "Brown Out Detect", DisEn, 0x400E, 0, 6, 0, 0},
    {41, "Low Voltage Program", DisEn, 0x400E, 0, 7, 0, 0},
    {41, "Data EE Read Protect", OnOff, 0x400F, 1, 0, 0, 0},
    {41, "Flash Program Write", "0000-07FFh,0000h-03FFh,0000h-00FFh,Off", 0x400F, 1, 1, 0x3, 0},
    {41, "Code Protect", OnOff, 0x400F, 1, 5, 0, 0},
    {42, "Oscilator", FourOsc, 0x400E, 0, 0, 0x3, 0},
    {42, "Watchdog Timer", DisEn, 0x400E, 0, 2, 0, 0},
    {42, "Power Up Timer", EnDis, 0x400E, 0, 3, 0, 0},
    {42, "Brown Out Detect", DisEn, 0x400E, 0, 6, 0, 0},
    {42, "Low Voltage Program", DisEn, 0x400E, 0, 7, 0, 0},
    {42, "Data EE Read Protect", OnOff, 0x400F, 1, 0, 0, 0},
    {42, "Flash Program Write", "0000-0FFFh,0000h-07FFh,0000h-00FFh,Off", 0x400F, 1, 1, 0x3, 0},
    {42, "Code Protect", OnOff, 0x400F, 1, 5, 0, 0},
    {43, "CKSEL0", "", 0, 0, 0, 0, 0},
    {43, "CKSEL1", "", 0, 0, 1, 0, 0},
    {43, "CKSEL2", "", 0, 0, 2, 0, 0},
    {43, "CKSEL3", "", 0, 0, 3, 0, 0},
    {43, "SUT0", "", 0, 0, 4, 0, 0},
    {43, "SUT1", "", 0, 0, 5, 0, 0},
    {43, "CKOUT", "", 0, 0, 6, 0, 0},
    {43, "CKDIV8", "", 0, 0, 7, 0, 0},
    {43, "BOOTRST", "", 0, 1, 0, 0, 0},
    {43, "BOOTSZ0", "", 0, 1, 1, 0, 0},
    {43, "BOOTSZ1", "", 0, 1, 2, 0, 0},
    {43, "EESAVE", "", 0, 1, 3, 0, 0},
    {43, "WDTON", "", 0, 1, 4, 0, 0},
    {43, "SPIEN", "", 0, 1, 5, 0, 0},
    {43, "JTAGEN", "", 0, 1, 6, 0, 0},
    {43, "OCDEN", "", 0, 1, 7, 0, 0},
    {43, "BODLEVEL0", "", 0, 2, 1, 0, 0},
    {43, "BODLEVEL1", "", 0, 2, 2, 0, 0},
    {43, "BODLEVEL2", "", 0, 2, 3, 0, 0},
    {43, "M161C", "", 0, 2, 4, 0, 0},
    {44, "CKSEL0", "", 0, 0, 0, 0, 0},
    {44, "CKSEL1", "", 0, 0, 1, 0, 0},
    {44, "CKSEL2", "", 0, 0, 2, 0, 0},
    {44, "CKSEL3", "", 0, 0, 3, 0, 0},
    {44, "SUT0", "", 0, 0, 4, 0, 0},
    {44, "SUT1", "", 0, 0, 5, 0, 0},
    {44, "CKOUT", "", 0, 0, 6, 0, 0},
    {44, "CKDIV8", "", 0, 0, 7, 0, 0},
    {44, "RSTDISBL", "", 0, 1, 0, 0, 0},
    {44, "BODLEVEL0", "", 0, 1, 1, 0, 0},
    {44, "BODLEVEL1", "", 0, 1, 2, 0, 0},
    {44, "BODLEVEL2", "", 0, 1, 3, 0, 0},
    {44, "WDTON", "", 0, 1, 4, 0, 0},
    {44, "SPIEN", "", 0, 1, 5, 0, 0},
    {44, "EESAVE", "", 0, 1, 6, 0, 0},
    {44, "DWEN", "", 0, 1, 7, 0, 0},
    {44, "SELFPRGEN", "", 0, 2, 0, 0, 0},
    {45, "LB1", "", 0, 0, 0, 0, 0},
    {45, "LB2", "", 0, 0, 1, 0, 0},
    {46, "CKSEL0", "", 0, 0, 0, 0, 0},
    {46, "CKSEL1", "", 0, 0, 1, 0, 0},
    {46, "CKSEL2", "", 0, 0, 2, 0, 0},
    {46, "CKSEL3", "", 0, 0, 3, 0, 0},
    {46, "SUT0", "", 0, 0, 4, 0, 0},
    {46, "SUT1", "", 0, 0, 5, 0, 0},
    {46, "BODEN", "", 0, 0, 6, 0, 0},
    {46, "BODLEVEL", "", 0, 0, 7, 0, 0},
    {46, "BOOTRST", "", 0, 1, 0, 0, 0},
    {46, "BOOTSZ0", "", 0, 1, 1, 0, 0},
    {46, "BOOTSZ1", "", 0, 1, 2, 0, 0},
    {46, "EESAVE", "", 0, 1, 3, 0, 0},
    {46, "CKOPT", "", 0, 1, 4, 0, 0},
    {46, "SPIEN", "", 0, 1, 5, 0, 0},
    {46, "WDTON", "", 0, 1, 6, 0, 0},
    {46, "S8535C", "", 0, 1, 7, 0, 0},
    {47, "CKSEL0", "", 0, 0, 0, 0, 0},
    {47, "CKSEL1", "", 0, 0, 1, 0, 0},
    {47, "CKSEL2", "", 0, 0, 2, 0, 0},
    {47, "CKSEL3", "", 0, 0, 3, 0, 0},
    {47, "SUT0", "", 0, 0, 4, 0, 0},
    {47, "SUT1", "", 0, 0, 5, 0, 0},
    {47, "BODEN", "", 0, 0, 6, 0, 0},
    {47, "BODLEVEL", "", 0, 0, 7, 0, 0},
    {47, "BOOTRST", "", 0, 1, 0, 0, 0},
    {47, "BOOTSZ0", "", 0, 1, 1, 0, 0},
    {47, "BOOTSZ1", "", 0, 1, 2, 0, 0},
    {47, "EESAVE", "", 0, 1, 3, 0, 0},
    {47, "CKOPT", "", 0, 1, 4, 0, 0},
    {47, "SPIEN", "", 0, 1, 5, 0, 0},
    {47, "WDTON", "", 0, 1, 6, 0, 0},
    {47, "S8515C", "", 0, 1, 7, 0, 0},
};
// clang-format on

static_assert(std::size(LayoutTitles) == TConfigReg::LayoutCount);

std::vector<TConfig> BuildLayouts() {
  std::vector<TConfig> layouts(std::size(LayoutTitles));
  for (std::size_t i = 0; i < layouts.size(); ++i)
    layouts[i].Title = LayoutTitles[i];
  for (const TLayoutField& f : LayoutFields) {
    TConfigItems item;
    item.Name = f.Name;
    item.Choices = f.Choices;
    item.Address = f.Address;
    item.Bit = f.Bit;
    item.ByteIndex = f.ByteIndex;
    item.Mask = f.Mask;
    item.Kind = f.Kind;
    layouts[f.Layout - 1u].Items.push_back(item);
  }
  for (TConfig& c : layouts)
    c.Count = static_cast<int>(c.Items.size());
  return layouts;
}

int EffectiveMask(const TConfigItems& item) {
  return item.Mask == 0 ? 1 : item.Mask;
}

// (image >> position) and mask, the image being one 128-bit little-endian number.
int BitsAt(const TConfigImage& image, int position, int mask) {
  int value = 0;
  for (int i = 0; i < 8; ++i) {
    int p = position + i;
    if (!(mask & (1 << i)) || p >= 128) continue;
    if (image[static_cast<std::size_t>(p / 8)] & (1 << (p % 8))) value |= 1 << i;
  }
  return value;
}

// Clears the mask's bits at position and puts value there; the rest stays.
void PutBitsAt(TConfigImage& image, int position, int mask, int value) {
  for (int i = 0; i < 8; ++i) {
    int p = position + i;
    if (!(mask & (1 << i)) || p >= 128) continue;
    auto& byte = image[static_cast<std::size_t>(p / 8)];
    const auto bit = static_cast<std::uint8_t>(1 << (p % 8));
    byte = static_cast<std::uint8_t>((value & (1 << i)) ? (byte | bit) : (byte & ~bit));
  }
}

std::uint8_t Byte(int value) {
  return static_cast<std::uint8_t>(value & 0xFF);
}

} // namespace

std::string TConfigRow::Value() const {
  if (Index < 0 || Index >= static_cast<int>(Choices.size())) return {};
  return Choices[static_cast<std::size_t>(Index)];
}

std::vector<std::string> SplitCommaText(const std::string& text) {
  std::vector<std::string> items;
  auto blank = [](char c) { return c != '\0' && static_cast<unsigned char>(c) <= ' '; };
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n && blank(text[i]))
    ++i;
  while (i < n) {
    std::string item;
    if (text[i] == '"') {
      ++i;
      while (i < n) {
        if (text[i] == '"') {
          if (i + 1 < n && text[i + 1] == '"') { // a doubled quote is one quote
            item += '"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        item += text[i++];
      }
    } else {
      while (i < n && !blank(text[i]) && text[i] != ',')
        item += text[i++];
    }
    items.push_back(item);
    while (i < n && blank(text[i]))
      ++i;
    if (i < n && text[i] == ',') {
      if (i + 1 == n) items.emplace_back(); // a trailing comma ends with an empty item
      ++i;
      while (i < n && blank(text[i]))
        ++i;
    }
  }
  return items;
}

TConfigReg::TConfigReg() : Layouts(BuildLayouts()) {}

const TConfig* TConfigReg::Layout(int number) const {
  if (number < 1 || number > static_cast<int>(Layouts.size())) return nullptr;
  return &Layouts[static_cast<std::size_t>(number - 1)];
}

bool TConfigReg::SelectLayout(int number) {
  if (!Layout(number)) return false;
  Selected = number;
  TConfig& layout = Layouts[static_cast<std::size_t>(number - 1)];
  RowList.clear();
  for (TConfigItems& item : layout.Items) {
    if (item.Mask == 0) item.Mask = 1;
    TConfigRow row;
    row.Key = item.Name;
    row.Choices = item.Choices.empty() ? std::vector<std::string>{"False", "True"}
                                       : SplitCommaText(item.Choices);
    RowList.push_back(std::move(row));
  }
  return true;
}

bool TConfigReg::SetChoice(int row, const std::string& text) {
  if (row < 0 || row >= static_cast<int>(RowList.size())) return false;
  TConfigRow& r = RowList[static_cast<std::size_t>(row)];
  for (std::size_t i = 0; i < r.Choices.size(); ++i)
    if (r.Choices[i] == text) {
      r.Index = static_cast<int>(i);
      return true;
    }
  return false;
}

int TConfigReg::ReadItem(const TConfigItems& item, const TConfigImage& image) {
  const int position = item.ByteIndex * 8 + item.Bit;
  switch (item.Kind) {
  case 1:
    return (image[0] & 3) + ((image[0] & 0x10) ? 4 : 0);
  case 5: {
    int v = BitsAt(image, position, EffectiveMask(item));
    return v > 3 ? v - 12 : v;
  }
  default:
    return BitsAt(image, position, EffectiveMask(item));
  }
}

void TConfigReg::WriteItem(const TConfigItems& item, int c, TConfigImage& image) {
  switch (item.Kind) {
  case 0:
    PutBitsAt(image, item.ByteIndex * 8 + item.Bit, EffectiveMask(item), c);
    break;
  case 1:
    image[0] = Byte((image[0] & 0xEC) | (c & 3) | (c > 3 ? 0x10 : 0));
    break;
  case 2:
    image[0] = Byte((image[0] & 0xCF) | (c << 4));
    image[1] = Byte((image[1] & 0xCF) | (c << 4));
    break;
  case 3:
    if (c != 0) {
      image[0] = Byte(image[0] | 0xF0);
      image[1] = Byte(image[1] | 0x3F);
    } else {
      image[0] = Byte(image[0] & 0x0F);
      image[1] = Byte(image[1] & 0xC0);
    }
    break;
  case 4:
    image[1] = Byte((image[1] & 3) | (c << 2) | (c << 4));
    break;
  case 5:
    image[0] = Byte((image[0] & 0xEC) | (c & 3) | ((c << 2) & 0x10));
    break;
  default: // no encoding known: leave the image as it is
    break;
  }
}

void TConfigReg::ShowImage() {
  const TConfig* layout = Current();
  if (!layout) return;
  for (std::size_t i = 0; i < RowList.size() && i < layout->Items.size(); ++i) {
    int code = ReadItem(layout->Items[i], Image);
    if (code >= 0 && code < static_cast<int>(RowList[i].Choices.size())) RowList[i].Index = code;
  }
  if (OnRowsChanged) OnRowsChanged();
}

void TConfigReg::ApplyChoices() {
  Image = ChosenImage();
}

TConfigImage TConfigReg::ChosenImage() const {
  TConfigImage image = Image;
  const TConfig* layout = Current();
  if (!layout) return image;
  for (std::size_t i = 0; i < RowList.size() && i < layout->Items.size(); ++i) {
    const TConfigRow& row = RowList[i];
    // A row without a valid choice leaves its bits alone rather than writing all ones.
    if (row.Index < 0 || row.Index >= static_cast<int>(row.Choices.size())) continue;
    WriteItem(layout->Items[i], row.Index, image);
  }
  return image;
}

std::string TConfigReg::PlaceText(const TConfigItems& item) {
  const int position = item.ByteIndex * 8 + item.Bit;
  const std::string byte = "byte " + std::to_string(position / 8);
  if (item.Kind != 0) return byte; // an encoding spread over the byte
  const int width = std::bit_width(static_cast<unsigned>(EffectiveMask(item)));
  const int first = position % 8;
  if (width <= 1) return byte + " bit " + std::to_string(first);
  return byte + " bits " + std::to_string(first) + "-" + std::to_string(first + width - 1);
}

bool TConfigReg::UsesByte(int byteIndex) const {
  const TConfig* layout = Current();
  if (!layout) return false;
  for (const TConfigItems& item : layout->Items)
    if (item.ByteIndex == byteIndex) return true;
  return false;
}

void TConfigReg::SetImage(const TConfigImage& bytes) {
  Image = bytes;
}
