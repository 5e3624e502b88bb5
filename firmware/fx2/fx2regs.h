/* EZ-USB FX2LP registers used by our firmware: the 8051 special function
 * registers and the memory-mapped control registers and endpoint buffers,
 * addresses as the FX2 technical reference manual's register summary gives
 * them. Only what the firmware touches is listed. SDCC only. */
#ifndef KV_FX2REGS_H
#define KV_FX2REGS_H

#define KV_SFR(name, addr) __sfr __at(addr) name
#define KV_SBIT(name, addr) __sbit __at(addr) name
#define KV_XREG(name, addr) volatile __xdata __at(addr) unsigned char name

/* --- special function registers --- */
KV_SFR(IOA, 0x80);
KV_SFR(SP, 0x81);
KV_SFR(DPL0, 0x82);
KV_SFR(DPH0, 0x83);
KV_SFR(DPS, 0x86);
KV_SFR(TCON, 0x88);
KV_SFR(TMOD, 0x89);
KV_SFR(CKCON, 0x8E); /* bits 2..0: MOVX stretch */
KV_SFR(IOB, 0x90);
KV_SFR(EXIF, 0x91);
KV_SFR(MPAGE, 0x92);
KV_SFR(IOC, 0xA0);
KV_SFR(IE, 0xA8);
KV_SFR(IOD, 0xB0);
KV_SFR(IOE, 0xB1);
KV_SFR(OEA, 0xB2);
KV_SFR(OEB, 0xB3);
KV_SFR(OEC, 0xB4);
KV_SFR(OED, 0xB5);
KV_SFR(OEE, 0xB6);
KV_SFR(EP01STAT, 0xBA);
KV_SFR(PSW, 0xD0);
KV_SFR(ACC, 0xE0);
KV_SFR(EIE, 0xE8);
KV_SFR(B, 0xF0);

/* --- general configuration --- */
KV_XREG(CPUCS, 0xE600);   /* bits 4..3 CLKSPD: 00 12 MHz, 01 24 MHz, 10 48 MHz */
KV_XREG(IFCONFIG, 0xE601);
KV_XREG(FIFORESET, 0xE604);
KV_XREG(REVCTL, 0xE60B);

/* --- endpoint configuration --- */
KV_XREG(EP1OUTCFG, 0xE610);
KV_XREG(EP1INCFG, 0xE611);
KV_XREG(EP2CFG, 0xE612);
KV_XREG(EP4CFG, 0xE613);
KV_XREG(EP6CFG, 0xE614);
KV_XREG(EP8CFG, 0xE615);

/* --- interrupts (polled here) --- */
KV_XREG(USBIE, 0xE65C);
KV_XREG(USBIRQ, 0xE65D); /* bit 0 SUDAV: a SETUP packet arrived; write 1 to clear */

/* --- I2C controller (boot EEPROM) --- */
KV_XREG(I2CS, 0xE678);  /* 7 START, 6 STOP, 5 LASTRD, 2 BERR, 1 ACK, 0 DONE */
KV_XREG(I2DAT, 0xE679);
KV_XREG(I2CTL, 0xE67A); /* bit 0 400KHZ */

/* --- USB control --- */
KV_XREG(USBCS, 0xE680); /* 7 HSM, 3 DISCON, 2 NOSYNSOF, 1 RENUM, 0 SIGRSUME */

/* --- endpoint byte counts and status --- */
KV_XREG(EP0BCH, 0xE68A);
KV_XREG(EP0BCL, 0xE68B);
KV_XREG(EP1OUTBC, 0xE68D);
KV_XREG(EP1INBC, 0xE68F);
KV_XREG(EP2BCH, 0xE690);
KV_XREG(EP2BCL, 0xE691);
KV_XREG(EP0CS, 0xE6A0);    /* 7 HSNAK, 1 BUSY, 0 STALL */
KV_XREG(EP1OUTCS, 0xE6A1); /* 1 BUSY, 0 STALL */
KV_XREG(EP1INCS, 0xE6A2);  /* 1 BUSY, 0 STALL */
KV_XREG(EP2CS, 0xE6A3);

/* --- setup data --- */
KV_XREG(SUDPTRH, 0xE6B3);
KV_XREG(SUDPTRL, 0xE6B4);
KV_XREG(SUDPTRCTL, 0xE6B5);
#define SETUPDAT ((volatile __xdata unsigned char *)0xE6B8)

/* --- endpoint buffers --- */
#define EP0BUF ((volatile __xdata unsigned char *)0xE740)
#define EP1OUTBUF ((volatile __xdata unsigned char *)0xE780)
#define EP1INBUF ((volatile __xdata unsigned char *)0xE7C0)
#define EP2FIFOBUF ((volatile __xdata unsigned char *)0xF000)

/* --- bits --- */
#define bmCLKSPD48 0x10
#define bmSUDAV 0x01
#define bmHSNAK 0x80
#define bmEPBUSY 0x02
#define bmEPSTALL 0x01
#define bmDISCON 0x08
#define bmRENUM 0x02
#define bmI2CSTART 0x80
#define bmI2CSTOP 0x40
#define bmI2CLASTRD 0x20
#define bmI2CBERR 0x04
#define bmI2CACK 0x02
#define bmI2CDONE 0x01

#endif
