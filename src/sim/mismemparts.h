#pragma once

// Registers the miscellaneous serial memories ("m6m8", "cat6", "sdes", "cxso",
// "tcto") with the virtual socket, each answered by the tmEEPROM_MIS
// firmware under its five groups (0x17, 0x90, 0xA0, 0xB0, 0xC0).
void RegisterMisMemSocketParts();
