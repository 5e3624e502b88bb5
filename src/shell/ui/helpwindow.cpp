#include "shell/ui/helpwindow.h"

#include <QFileInfo>
#include <QLabel>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "shell/ui/fitwindow.h"

#if KV_HAVE_QTPDF
#include <QPdfDocument>
#include <QPdfPageNavigator>
#include <QPdfView>
#endif

struct THelpWindow::TImpl {
#if KV_HAVE_QTPDF
  QPdfDocument* Document = nullptr;
  QPdfView* View = nullptr;
#endif
};

THelpWindow::THelpWindow(QWidget* parent) : QWidget(parent, Qt::Window), Impl(new TImpl) {
  setObjectName(QStringLiteral("HelpWindow"));
  setWindowTitle(QStringLiteral("Help"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* bar = new QToolBar(this);
  PrevButton = new QToolButton(bar);
  PrevButton->setText(QStringLiteral("Previous Page"));
  NextButton = new QToolButton(bar);
  NextButton->setText(QStringLiteral("Next Page"));
  PageLabel = new QLabel(bar);
  PageLabel->setObjectName(QStringLiteral("HelpPageLabel"));
  bar->addWidget(PrevButton);
  bar->addWidget(NextButton);
  bar->addSeparator();
  bar->addWidget(PageLabel);
  column->addWidget(bar);
  connect(PrevButton, &QToolButton::clicked, this, [this] { GoToPage(CurrentPage() - 1); });
  connect(NextButton, &QToolButton::clicked, this, [this] { GoToPage(CurrentPage() + 1); });
#if KV_HAVE_QTPDF
  Impl->Document = new QPdfDocument(this);
  Impl->View = new QPdfView(this);
  Impl->View->setObjectName(QStringLiteral("HelpView"));
  Impl->View->setDocument(Impl->Document);
  Impl->View->setPageMode(QPdfView::PageMode::MultiPage);
  Impl->View->setZoomMode(QPdfView::ZoomMode::FitToWidth);
  column->addWidget(Impl->View, 1);
  connect(Impl->View->pageNavigator(), &QPdfPageNavigator::currentPageChanged, this,
          [this] { UpdatePageLabel(); });
#endif
  resize(900, 720);
}

THelpWindow::~THelpWindow() {
  delete Impl;
}

bool THelpWindow::Available() {
#if KV_HAVE_QTPDF
  return true;
#else
  return false;
#endif
}

bool THelpWindow::ShowManual(const QString& path, QString& error) {
#if KV_HAVE_QTPDF
  if (Impl->Document->load(path) != QPdfDocument::Error::None || Impl->Document->pageCount() < 1) {
    error = QStringLiteral("%1 cannot be read as a PDF document").arg(path);
    Impl->Document->close();
    return false;
  }
  setWindowTitle(QStringLiteral("Help - %1").arg(QFileInfo(path).fileName()));
  FitToScreen(*this);
  GoToPage(0);
  show();
  raise();
  activateWindow();
  return true;
#else
  error = QStringLiteral("this program was built without Qt PDF");
  (void)path;
  return false;
#endif
}

int THelpWindow::PageCount() const {
#if KV_HAVE_QTPDF
  return Impl->Document->pageCount();
#else
  return 0;
#endif
}

int THelpWindow::CurrentPage() const {
#if KV_HAVE_QTPDF
  return Impl->View->pageNavigator()->currentPage();
#else
  return 0;
#endif
}

void THelpWindow::GoToPage(int page) {
#if KV_HAVE_QTPDF
  if (page < 0 || page >= PageCount()) return;
  Impl->View->pageNavigator()->jump(page, QPointF(), Impl->View->pageNavigator()->currentZoom());
#else
  (void)page;
#endif
  UpdatePageLabel();
}

void THelpWindow::UpdatePageLabel() {
  const int count = PageCount();
  PageLabel->setText(count > 0 ? QStringLiteral(" Page %1 of %2").arg(CurrentPage() + 1).arg(count)
                               : QString());
  PrevButton->setEnabled(CurrentPage() > 0);
  NextButton->setEnabled(CurrentPage() + 1 < count);
}
