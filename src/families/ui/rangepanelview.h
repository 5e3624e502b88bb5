#pragma once

#include <QString>
#include <functional>
#include <utility>
#include <vector>

#include "families/rangefields.h"
#include "families/ui/panelview.h"

class QAbstractButton;
class QBoxLayout;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// What the memory panels with a range share: the "Start"/"End" edits
// (hexadecimal keys only, shown in upper case, a rejected entry selected),
// the operation buttons and check boxes mirrored from their models, and the
// beep. A view takes the model's OnChanged and OnBeep (ConnectModel, at the
// end of its constructor) and never touches the model once it is being
// destroyed, so either may go first.
class TRangePanelView : public TPanelView {
public:
  TRangePanelView(TPanel& panel, TRangeFields& fields, QWidget* parent);

  QPushButton* FindButton(const QString& caption) const;
  QLineEdit* StartEdit() const { return StartEdit1; }
  QLineEdit* EndEdit() const { return EndEdit1; }

  // The sound of a rejected entry or dropped key (tests count it).
  std::function<void()> OnBeep;

protected:
  // The Start and End rows at rows 0 and 1 of `grid`.
  void AddRangeRows(QGridLayout* grid);
  QLineEdit* MakeHexEdit(const char* name, int maxLength = 8);
  // A button that clicks its model and shows the result.
  QPushButton* AddButton(TPanelButton& model, const char* name, QBoxLayout* layout);
  // A check box whose click sets its model and runs the model's click.
  QCheckBox* AddCheck(TPanelCheck& model, const char* name, QBoxLayout* layout);
  // A radio button mirrored from its model (the model decides both states,
  // so the buttons are not exclusive by themselves); `onClick` on a click.
  QRadioButton* AddRadio(TPanelCheck& model, const char* name, QBoxLayout* layout,
                         std::function<void()> onClick);
  // An editable box taking digits only (a number in its items or typed).
  QComboBox* MakeDigitsBox(const char* name);
  // The box's items and text := the model's, without signalling a change.
  static void MirrorItems(QComboBox* box, const std::vector<std::string>& items,
                          const std::string& text);
  void ConnectModel();
  // Edits, buttons and check boxes := their models.
  void MirrorCommon();
  static void MirrorCheck(QAbstractButton* widget, const TPanelCheck& model);
  // An edit shows upper case whatever was typed or pasted; the caret stays.
  static QString UpperInPlace(QLineEdit* edit, const QString& text);
  void Beep();
  void showEvent(QShowEvent* event) override;

  QLabel* StartLabel = nullptr;
  QLabel* EndLabel = nullptr;

private:
  void RangeEdited(QLineEdit* edit, bool start, const QString& text);

  TRangeFields& Fields;
  QLineEdit* StartEdit1 = nullptr;
  QLineEdit* EndEdit1 = nullptr;
  std::vector<std::pair<TPanelButton*, QPushButton*>> Buttons;
  std::vector<std::pair<TPanelCheck*, QAbstractButton*>> Checks;
};
