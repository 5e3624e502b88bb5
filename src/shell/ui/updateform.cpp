#include "shell/ui/updateform.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QEventLoop>
#include <QFileInfo>
#include <QLocale>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTextEdit>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include "shell/appversion.h"

TCheckForUpdateForm::TCheckForUpdateForm(QWidget* parent) : QDialog(parent), Memo1(new QTextEdit) {
  setWindowTitle("Check For Update");
  Memo1->setReadOnly(true);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Memo1);
  // A window of lines needs a way out besides the title bar's box.
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
  resize(420, 240);
  Fetch = [this](const QString& url, QByteArray& body) { return NetworkGet(url, body); };
  ConfirmOpen = [this](const QString& url) {
    return QMessageBox::question(this, "Check For Update",
                                 "Open the download page in the browser?\n" + url,
                                 QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
  };
  OpenUrl = [](const QString& url) { return QDesktopServices::openUrl(QUrl(url)); };
}

QPushButton* TCheckForUpdateForm::CloseButton() const {
  auto* box = findChild<QDialogButtonBox*>();
  return box ? box->button(QDialogButtonBox::Close) : nullptr;
}

bool TCheckForUpdateForm::NetworkGet(const QString& url, QByteArray& body) {
  if (!Network) {
    Network = new QNetworkAccessManager(this);
    // The update file is fetched directly, never through a proxy.
    Network->setProxy(QNetworkProxy::NoProxy);
  }
  QNetworkRequest request{QUrl(url)};
  request.setRawHeader("Accept", "text/html, */*");
  // Redirects only to web addresses, never from https down to http.
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                       QNetworkRequest::NoLessSafeRedirectPolicy);
  request.setTransferTimeout(30000);
  QNetworkReply* reply = Network->get(request);
  QEventLoop loop;
  connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
  loop.exec(QEventLoop::ExcludeUserInputEvents);
  bool ok = reply->error() == QNetworkReply::NoError;
  if (ok) body = reply->readAll();
  reply->deleteLater();
  return ok;
}

void TCheckForUpdateForm::ShowLines(const TUpdateCheck& check) {
  QStringList lines;
  for (const auto& line : check.Lines())
    lines << QString::fromStdString(line);
  Memo1->setPlainText(lines.join('\n'));
}

QStringList TCheckForUpdateForm::Lines() const {
  QString text = Memo1->toPlainText();
  return text.isEmpty() ? QStringList() : text.split('\n');
}

void TCheckForUpdateForm::hideEvent(QHideEvent* event) {
  QDialog::hideEvent(event);
  // Closing the window hands the focus back to the main window.
  if (QWidget* owner = parentWidget(); owner && owner->isVisible()) owner->activateWindow();
}

bool TCheckForUpdateForm::Execute() {
  if (Busy) {
    raise();
    activateWindow();
    return false;
  }
  if (parentWidget()) move(parentWidget()->geometry().center() - rect().center());
  show();
  raise();
  struct TBusy {
    bool& Flag;
    explicit TBusy(bool& flag) : Flag(flag) { Flag = true; }
    ~TBusy() { Flag = false; }
  } busy(Busy);
  TUpdateCheck check(Info);
  bool started = check.Start();
  ShowLines(check);
  QApplication::processEvents();
  if (!started) return false;

  QByteArray body;
  bool fetched = Fetch(QString::fromStdString(Info.Url), body);
  auto outcome = check.Finish(fetched, body.toStdString());
  ShowLines(check);
  raise();
  activateWindow();
  if (outcome == TUpdateCheck::ucNewVersion) {
    // Only a web address is handed to the browser, and only when the user agrees.
    QString url = QString::fromStdString(check.NewVersion().Url);
    if (IsWebAddress(check.NewVersion().Url) && ConfirmOpen(url)) OpenUrl(url);
  }
  return outcome == TUpdateCheck::ucNewVersion || outcome == TUpdateCheck::ucUpToDate;
}

TFileInfo RunningProgramInfo(const QString& programPath, const std::string& updateUrl) {
  TFileInfo info;
  info.Key = "kvsp";
  info.Version = ProgramVersion;
  QFileInfo file(programPath);
  if (file.exists())
    info.Date = QLocale().toString(file.lastModified().date(), QLocale::ShortFormat).toStdString();
  info.Url = updateUrl;
  return info;
}
