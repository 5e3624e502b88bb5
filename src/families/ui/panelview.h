#pragma once

#include <QWidget>
#include <functional>
#include <string>

class TPanel;

// Base of the memory panels' widgets: each mirrors its model on Refresh.
class TPanelView : public QWidget {
public:
  using QWidget::QWidget;
  virtual void Refresh() = 0; // widgets := model
};

// Makes the view of a panel model, parented to `parent`.
using TPanelViewFactory = std::function<TPanelView*(TPanel& panel, QWidget* parent)>;

// The views by panel kind. A family's new panel kind adds its view's line in
// panelview.cpp.
void RegisterPanelView(const std::string& kind, TPanelViewFactory factory);
// The view of a panel; nullptr when its kind has no view yet.
TPanelView* CreatePanelView(TPanel& panel, QWidget* parent);
