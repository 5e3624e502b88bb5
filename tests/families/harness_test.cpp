// Every catalogue device that has a virtual part, end to end through the panel
// its family brings to the front, as a user runs it: program random data,
// read it back, verify, then make the part blank again and blank-check it. Each operation ends with
// its result line and the target powered off with its pins released. Families add their special
// cases in their own tests.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "families/familyregistry.h"
#include "familyrig.h"
#include "imageshaper.h"

namespace {

std::vector<std::string> DevicesWithParts() {
  std::vector<std::string> ids;
  const std::unique_ptr<TDeviceList> list = CreateDeviceList();
  for (int i = 0; i < list->Count(); ++i) {
    const TDevice& d = *(*list)[i];
    const std::string code = ClassCode(d);
    const TFamilyRegistration* family = FamilyOfClass(code);
    if (!family || family->PanelKind.empty() || !HasSocketPart(code)) continue;
    // Two entries may share an identifier (ATmega16 and ATmega161): the
    // second is found by its name.
    const bool seen = std::find(ids.begin(), ids.end(), d.ID) != ids.end();
    ids.push_back(seen ? d.Name : d.ID);
  }
  return ids;
}

class FamilyHarness : public ::testing::TestWithParam<std::string> {};

// "Reading: Success  Device: 24C02 Range: 0 - FF"
std::string SuccessLine(const char* prefix, const TFamilyRig& f, const TRangeFields* range) {
  std::string line = std::string(prefix) + "Success  Device: " + f.Device->Name;
  if (range) {
    char text[40];
    std::snprintf(text, sizeof text, " Range: %X - %02X", static_cast<unsigned>(range->RangeStart),
                  static_cast<unsigned>(range->RangeEnd));
    line += text;
  }
  return line;
}

TEST_P(FamilyHarness, ProgramReadBackVerifyAndBlank) {
  TFamilyRig f(GetParam());
  TPanel* panel = f.Front();
  ASSERT_NE(panel, nullptr) << "the family brings no panel to the front";
  const TRangeFields* range = panel->Range();
  ASSERT_NE(range, nullptr);
  const int start = range->RangeStart, end = range->RangeEnd;
  ASSERT_GE(f.Buffer.DataSize(), end + 1);

  std::mt19937 random(static_cast<unsigned>(std::hash<std::string>{}(GetParam())));
  std::vector<std::uint8_t> image(static_cast<std::size_t>(end + 1));
  for (auto& b : image)
    b = static_cast<std::uint8_t>(random());
  if (auto shaper = ImageShapers().find(panel->Kind); shaper != ImageShapers().end())
    shaper->second(f, image);
  std::copy(image.begin(), image.end(), f.Buffer.Data());

  struct TStep {
    const char* Caption;
    const char* Prefix;
  };
  const auto run = [&](const TStep& step) {
    SCOPED_TRACE(step.Caption);
    f.Lines().clear();
    EXPECT_EQ(f.Press(step.Caption), trSuccess) << f.LastLine();
    EXPECT_EQ(f.LastLine(), SuccessLine(step.Prefix, f, range));
    EXPECT_TRUE(f.TargetIdle());
  };

  // A part with a fixed crystal runs at the one its record names, as a user
  // types it into the oscillator box (where the device offers the box).
  if (f.Device->XFreq != 0 && panel->HasInput("osc") && !f.Device->e2Opr.Contains(oNoOscillator)) {
    std::string error;
    ASSERT_TRUE(panel->SetInput("osc", std::to_string(f.Device->XFreq), error)) << error;
  }
  // A part the panel only reads (a ROM) holds the image from the start.
  const TPanelButton* program = panel->FindButton("Program");
  const bool readOnly = program && !program->Enabled;
  if (readOnly) {
    ASSERT_TRUE(f.Socket->Current().Load);
    f.Socket->Current().Load(image);
  } else {
    // Programming is checked by the verify that follows it (the option's default).
    TaskForm().VerifyAfterProgram = true;
    f.Lines().clear();
    EXPECT_EQ(f.Press("Program"), trSuccess) << f.LastLine();
    EXPECT_NE(std::find(f.Lines().begin(), f.Lines().end(), SuccessLine("Programming: ", f, range)),
              f.Lines().end());
    EXPECT_EQ(f.LastLine(), SuccessLine("Verifying: ", f, range));
    EXPECT_TRUE(f.TargetIdle());
    TaskForm().VerifyAfterProgram = false;
  }
  std::fill(f.Buffer.Data() + start, f.Buffer.Data() + end + 1, 0);
  run({"Read", "Reading: "});
  EXPECT_TRUE(std::equal(image.begin() + start, image.end(), f.Buffer.Data() + start))
      << "read back differs";
  run({"Verify", "Verifying: "});
  if (readOnly) return;

  // Blank again: the panel's erase where it has one (a flash part needs it),
  // then FFh programmed over the range (what the erase leaves, such as the
  // M35080's counters, becomes blank too).
  for (const char* caption : {"Erase All", "Chip Erase"}) {
    const TPanelButton* erase = panel->FindButton(caption);
    if (!erase || !erase->Visible) continue;
    f.Lines().clear();
    EXPECT_EQ(f.Press(caption), trSuccess) << f.LastLine();
    EXPECT_TRUE(f.TargetIdle());
  }
  std::fill(f.Buffer.Data() + start, f.Buffer.Data() + end + 1, 0xFF);
  run({"Program", "Programming: "});
  const TPanelButton* blank = panel->FindButton("Blank Check");
  if (blank && blank->Visible) run({"Blank Check", "Blank Checking: "});
}

// A PIC's data EEPROM, addressed by the low bits of the part's address
// counter: an image of distinct bytes lands at its own addresses in the part
// (a read-back alone would hide a shift), with the default areas.
std::vector<std::string> PicsWithEeprom() {
  std::vector<std::string> ids;
  const std::unique_ptr<TDeviceList> list = CreateDeviceList();
  for (int i = 0; i < list->Count(); ++i) {
    const TDevice& d = *(*list)[i];
    const TFamilyRegistration* family = FamilyOfClass(ClassCode(d));
    if (family && family->PanelKind == "pic16" && d.e2Opr.Contains(oEEPROM) &&
        HasSocketPart(ClassCode(d)))
      ids.push_back(d.ID);
  }
  return ids;
}

class PicEepromHarness : public ::testing::TestWithParam<std::string> {};

TEST_P(PicEepromHarness, DistinctEepromBytesLandAtTheirAddresses) {
  TFamilyRig f(GetParam());
  const int start = static_cast<int>(f.Device->e2Start);
  const int bytes = static_cast<int>((f.Device->e2cap + 1) / 2);
  ASSERT_GE(f.Buffer.DataSize(), start + 2 * bytes);
  std::fill(f.Buffer.Data(), f.Buffer.Data() + f.Buffer.DataSize(), 0xFF);
  for (int i = 0; i < bytes; ++i) {
    f.Buffer.Data()[start + 2 * i] = static_cast<std::uint8_t>(i * 37 + 5);
    f.Buffer.Data()[start + 2 * i + 1] = 0;
  }
  ASSERT_EQ(f.Press("Program"), trSuccess) << f.LastLine();
  const std::vector<std::uint8_t> chip = f.Socket->Dump();
  ASSERT_GE(chip.size(), static_cast<std::size_t>(start + 2 * bytes));
  for (int i = 0; i < bytes; ++i)
    ASSERT_EQ(chip[static_cast<std::size_t>(start + 2 * i)], static_cast<std::uint8_t>(i * 37 + 5))
        << "EEPROM address " << i;
  std::fill(f.Buffer.Data() + start, f.Buffer.Data() + start + 2 * bytes, 0);
  ASSERT_EQ(f.Press("Read"), trSuccess) << f.LastLine();
  for (int i = 0; i < bytes; ++i)
    ASSERT_EQ(f.Buffer.Data()[start + 2 * i], static_cast<std::uint8_t>(i * 37 + 5)) << i;
  EXPECT_TRUE(f.TargetIdle());
}

INSTANTIATE_TEST_SUITE_P(Catalogue, PicEepromHarness, ::testing::ValuesIn(PicsWithEeprom()));

INSTANTIATE_TEST_SUITE_P(Catalogue, FamilyHarness, ::testing::ValuesIn(DevicesWithParts()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           std::string name = info.param;
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

} // namespace
