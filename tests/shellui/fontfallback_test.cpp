#include <QFontDatabase>
#include <QFontInfo>

#include "shell/fontoption.h"
#include "shell/ui/fontfallback.h"
#include "shelluifixture.h"

namespace {

TEST(OptionFont, MissingFamiliesGiveWayToTheDesktopsFonts) {
  TestApp();
  const QFont desktopFixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  const QFont desktopGeneral = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  // Options written on another desktop name a family this one lacks.
  const TFontOption missing{"MS Sans Serif", 9, 1, 0};
  if (QFontDatabase::hasFamily("MS Sans Serif")) GTEST_SKIP() << "the family is installed here";

  const QFont fixed = OptionFont(missing, true);
  EXPECT_EQ(fixed.family(), desktopFixed.family());
  EXPECT_EQ(fixed.pointSize(), 9);
  const QFont general = OptionFont(missing, false);
  EXPECT_EQ(general.family(), desktopGeneral.family());
  EXPECT_EQ(general.pointSize(), 9);

  // An installed family is kept where it fits the use.
  const TFontOption installed{desktopFixed.family().toStdString(), 11, 1, 0};
  EXPECT_EQ(OptionFont(installed, true).family(), desktopFixed.family());
  EXPECT_EQ(OptionFont(installed, true).pointSize(), 11);
}

} // namespace
