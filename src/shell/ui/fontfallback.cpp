#include "shell/ui/fontfallback.h"

#include <QFontDatabase>
#include <QFontInfo>

#include "shell/fontoption.h"

QFont OptionFont(const TFontOption& option, bool fixedPitch) {
  const QString family = QString::fromStdString(option.Name);
  QFont font(family);
  if (fixedPitch) font.setStyleHint(QFont::TypeWriter);
  const bool installed = !family.isEmpty() && QFontDatabase::hasFamily(family);
  if (!installed || (fixedPitch && !QFontInfo(font).fixedPitch()))
    font = QFontDatabase::systemFont(fixedPitch ? QFontDatabase::FixedFont
                                                : QFontDatabase::GeneralFont);
  if (option.Size > 0) font.setPointSize(option.Size);
  return font;
}
