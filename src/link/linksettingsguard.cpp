#include "link/linksettingsguard.h"

#include "link/usbinterface.h"

TLinkSettingsGuard::TLinkSettingsGuard(TUSBInt& link)
    : Link(link), Timeout(link.Timeout), WaitTime(link.LastWaitTime), BitRate(link.LastBitRate) {}

TLinkSettingsGuard::~TLinkSettingsGuard() {
  Link.Timeout = Timeout;
  // A module that restarted since has forgotten both; they are sent again
  // only when they differ from what was last sent.
  if (WaitTime && Link.LastWaitTime != WaitTime) Link.SetWaitTime(*WaitTime);
  if (BitRate && Link.LastBitRate != BitRate) Link.SetBitRate(*BitRate);
}
