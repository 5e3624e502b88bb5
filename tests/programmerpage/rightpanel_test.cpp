// The programmer page's right panel: wide enough for its names, and the hex
// view's rows still whole beside it.
#include <QComboBox>
#include <QListWidget>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QToolButton>

#include "editor/ui/xhexeditview.h"
#include "families/ui/devgroupframeview.h"
#include "pagefixture.h"
#include "support/widgettest.h"

namespace {

using RightPanel = TProgrammerPageTest;

// The longest name of a list, in the list's font.
int LongestName(const QListWidget* list, QString* name = nullptr) {
  const QFontMetrics metrics(list->font());
  int widest = 0;
  for (int i = 0; i < list->count(); ++i) {
    const int width = metrics.horizontalAdvance(list->item(i)->text());
    if (width > widest) {
      widest = width;
      if (name) *name = list->item(i)->text();
    }
  }
  return widest;
}

// The group names are the device box's entries ("Microchip MCU (PIC's)"),
// the device names the list's: both show whole at 1600 and at 1024 pixels,
// and the hex view beside them still shows whole rows of 16 bytes.
TEST_F(RightPanel, HoldsTheLongestGroupAndDeviceNameAt1600And1024) {
  const std::pair<int, int> sizes[] = {{1600, 1000}, {1024, 768}};
  for (const auto& [w, h] : sizes) {
    SCOPED_TRACE(w);
    Form->resize(w, h);
    Form->show();
    THepPage* page = NewPage();
    ASSERT_NE(page, nullptr);
    page->AllDevicesButton()->click();
    Pump();

    QComboBox* box = page->DeviceBox();
    const QFontMetrics boxFont(box->font());
    const QString pics = QStringLiteral("Microchip MCU (PIC's)");
    ASSERT_GE(box->findText(pics), 0);
    int group = -1, groupWidth = 0;
    for (int i = 0; i < box->count(); ++i)
      if (boxFont.horizontalAdvance(box->itemText(i)) > groupWidth) {
        groupWidth = boxFont.horizontalAdvance(box->itemText(i));
        group = i;
      }
    EXPECT_GE(groupWidth, boxFont.horizontalAdvance(pics));
    QStyleOptionComboBox option;
    option.initFrom(box);
    option.currentText = box->itemText(group);
    const QRect field = box->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                     QStyle::SC_ComboBoxEditField, box);
    EXPECT_GE(field.width(), groupWidth) << box->itemText(group).toStdString();

    QListWidget* list = page->GroupFrameView()->List();
    QString longest;
    const int deviceWidth = LongestName(list, &longest);
    ASSERT_GT(deviceWidth, 0);
    EXPECT_GE(list->viewport()->width(), deviceWidth) << longest.toStdString();

    TXHexEditView* view = page->HexView();
    EXPECT_GE(view->viewport()->width(), view->Layout().RowWidth());
    SaveScreenshot(Form.get(), "programmerpage_rightpanel_" + std::to_string(w));
    while (Form->GetActivePage())
      Form->ClosePage();
  }
}

} // namespace
