#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QToolButton;

// The manual shown in the program itself (Qt PDF), so that Help > Contents
// works on a desktop with no PDF viewer. Without Qt PDF at build time,
// Available() is false and the main window hands the file to the desktop.
class THelpWindow : public QWidget {
  Q_OBJECT
public:
  explicit THelpWindow(QWidget* parent = nullptr);
  ~THelpWindow() override;

  static bool Available();
  // Loads the PDF and shows the window; false (window hidden) when the file
  // cannot be read as a PDF, with the reason in `error`.
  bool ShowManual(const QString& path, QString& error);
  int PageCount() const;
  int CurrentPage() const; // from 0
  void GoToPage(int page);

private:
  void UpdatePageLabel();
  struct TImpl;
  TImpl* Impl = nullptr;
  QLabel* PageLabel = nullptr;
  QToolButton *PrevButton = nullptr, *NextButton = nullptr;
};
