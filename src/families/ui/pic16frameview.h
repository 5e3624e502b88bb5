#pragma once

#include <QString>
#include <array>

#include "families/pic16frame.h"
#include "families/ui/panelview.h"

class QCheckBox;
class QPushButton;
class QToolButton;

// The PIC panel over its model: an area speed button beside each area's
// check box, then the operation buttons. Like the other panel views it
// mirrors the model on every change and may outlive it or die first.
class TPIC16FrameView : public TPanelView {
  Q_OBJECT
public:
  explicit TPIC16FrameView(TPIC16Frame& model, QWidget* parent = nullptr);

  void Refresh() override;
  QPushButton* FindButton(const QString& caption) const;
  QToolButton* FindAreaButton(const QString& caption) const;
  QCheckBox* FindCheck(const QString& caption) const;
  TPIC16Frame& Model() const { return Frame; }

protected:
  void showEvent(QShowEvent* event) override;

private:
  struct TAreaLink {
    TPanelButton TPIC16Frame::*Button;
    TPanelCheck TPIC16Frame::*Check;
    QToolButton* ButtonWidget;
    QCheckBox* CheckWidget;
  };
  struct TButtonLink {
    TPanelButton TPIC16Frame::*Button;
    QPushButton* Widget;
  };
  void Press(TPanelButton& button);

  TPIC16Frame& Frame;
  std::array<TAreaLink, 5> Areas{};
  std::array<TButtonLink, 6> Buttons{};
};
