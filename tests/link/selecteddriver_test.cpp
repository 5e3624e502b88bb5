#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "link/usb/ezusbdriver.h"
#include "link/usb/selecteddriver.h"
#include "link/usb/virtualbackend.h"
#include "link/usbx.h"
#include "sim/virtualmodule.h"
#include "support/recorderservices.h"

namespace {

// Keeps the keys of every device the driver opened at the USB level.
class TOpenLog : public TUsbBackend {
public:
  explicit TOpenLog(TUsbBackend& inner) : Inner(inner) {
    Inner.OnChange = [this](bool arrival) {
      if (OnChange) OnChange(arrival);
    };
  }
  ~TOpenLog() override { Inner.OnChange = nullptr; }
  std::vector<TUsbDeviceId> Enumerate() override { return Inner.Enumerate(); }
  std::unique_ptr<TUsbPort> Open(std::uint64_t key, TUsbStatus& status) override {
    Opened.insert(key);
    return Inner.Open(key, status);
  }
  void PollEvents() override { Inner.PollEvents(); }
  std::set<std::uint64_t> Opened;

private:
  TUsbBackend& Inner;
};

// A process given one module leaves the others alone: it cannot see, open or
// list them, and arrivals still reach it.
TEST(SelectedDriver, ShowsTheChosenModuleOnly) {
  TRecorderServices recorder;
  TServicesScope scope{recorder};
  TVirtualBackend modules;
  for (int i = 0; i < 3; ++i)
    modules.Plug();
  TOpenLog backend(modules);
  TEzUsbDriver driver(backend);
  ASSERT_EQ(driver.Names(), (std::vector<std::string>{"EZUSB-0", "EZUSB-1", "EZUSB-2"}));
  TSelectedDriver selected(driver, "EZUSB-1");

  EXPECT_FALSE(selected.Probe("EZUSB-0"));
  EXPECT_TRUE(selected.Probe("EZUSB-1"));
  EXPECT_FALSE(selected.Probe("EZUSB-2"));
  int sysError = 0;
  EXPECT_EQ(selected.Open("EZUSB-2", sysError), TUsbDriver::InvalidHandle);
  EXPECT_EQ(sysError, SysErrorNotFound);
  EXPECT_TRUE(backend.Opened.empty());
  const TUsbDriver::THandle h = selected.Open("EZUSB-1", sysError);
  ASSERT_NE(h, TUsbDriver::InvalidHandle);
  EXPECT_EQ(backend.Opened, (std::set<std::uint64_t>{modules.Enumerate()[1].Key}));
  EXPECT_TRUE(selected.Close(h, sysError));

  SetUsbDriver(&selected);
  UsbConList().RefreshConnections();
  ASSERT_EQ(UsbConList().Count(), 1);
  EXPECT_EQ(UsbConList()[0].Name, "EZUSB-1");

  selected.PollEvents(); // the first three arrivals
  int arrivals = 0;
  selected.OnDeviceChange = [&arrivals](bool arrival) { arrivals += arrival ? 1 : 0; };
  modules.Plug();
  selected.PollEvents();
  EXPECT_EQ(arrivals, 1);
  UsbConList().Clear();
  SetUsbDriver(nullptr);
}

} // namespace
