#include "shell/ui/bpage.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QStringList>

#include "shell/actionbinder.h"
#include "shell/ui/fitwindow.h"
#include "shell/ui/mainwin.h"

namespace {

// "Name (*.a, *.b)|*.a;*.b|..." as the file dialog wants it: "Name (*.a *.b);;...".
QString DialogFilter(const QString& filter) {
  const QStringList parts = filter.split(QLatin1Char('|'));
  QStringList names;
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    QString name = parts[i];
    const int open = name.indexOf(QLatin1Char('('));
    if (open >= 0) name = name.left(open).trimmed();
    QString patterns = parts[i + 1];
    patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
    names << name + QStringLiteral(" (") + patterns + QLatin1Char(')');
  }
  return names.join(QStringLiteral(";;"));
}

// The first extension of the filter pair at `index` ("hex" for "*.hex;*.h"),
// "" for "*.*" or no such pair.
QString FilterSuffix(const QString& filter, int index) {
  const QStringList parts = filter.split(QLatin1Char('|'));
  if (index < 0 || 2 * index + 1 >= parts.size()) return {};
  const QString first = parts[2 * index + 1].section(QLatin1Char(';'), 0, 0).trimmed();
  if (!first.startsWith(QStringLiteral("*.")) || first.indexOf(QLatin1Char('*'), 1) > 0) return {};
  return first.mid(2);
}

} // namespace

TBasePage::TBasePage(TMainForm& mainForm, TPageKind kind, QWidget* parent)
    : QWidget(parent), MainForm(mainForm), PageKind(kind) {
  AskSaveName = [this](const QString& name, const QString& filter, const QString& suffix) {
    const QString filters = DialogFilter(filter);
    QFileDialog dialog(this, QStringLiteral("Save As"), name, filters);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // The page's save asks its own overwrite question.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    // The extension of a name typed without one is SaveAsDialog's to add:
    // the chosen filter's, which the dialog's own default would not follow.
    (void)suffix;
    const QStringList names = filters.split(QStringLiteral(";;"));
    FitFileDialog(dialog);
    const bool accepted = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
    SaveFilterIndex = static_cast<int>(names.indexOf(dialog.selectedNameFilter()));
    return accepted ? dialog.selectedFiles().first() : QString();
  };
}

TBasePage::~TBasePage() = default;

TBasePage* TBasePage::Activate() {
  ConnectActions();
  return this;
}

void TBasePage::DisconnectActions() {
  MainForm.DisconnectPageActions();
}

void TBasePage::SetCaption(const QString& caption) {
  PageCaption = caption;
  MainForm.SetPageCaption(this, caption);
}

TActionBinder& TBasePage::Actions() {
  return MainForm.Actions();
}

bool TBasePage::AskSaveChanges(const std::string& name, const std::function<bool()>& save) {
  switch (MainForm.AskYesNoCancel("Warning", "Save changes to " + name + "?")) {
  case TAnswer::Yes:
    return save();
  case TAnswer::No:
    return true;
  case TAnswer::Cancel:
    break;
  }
  return false;
}

bool TBasePage::SaveAsDialog(const std::string& name, const char* filter,
                             const char* defaultSuffix) {
  const QString start = QString::fromStdString(name);
  const QString suffix =
      QFileInfo(start).suffix().isEmpty() ? QString::fromLatin1(defaultSuffix) : QString();
  SaveFilterIndex = -1;
  QString chosen = AskSaveName(start, QString::fromLatin1(filter), suffix);
  if (chosen.isEmpty()) return false;
  // A name without an extension takes the chosen filter's, else the page's.
  const QString own = FilterSuffix(QString::fromLatin1(filter), SaveFilterIndex);
  const QString added = own.isEmpty() ? QString::fromLatin1(defaultSuffix) : own;
  if (!added.isEmpty() && QFileInfo(chosen).suffix().isEmpty())
    chosen += QLatin1Char('.') + added;
  if (!SaveFileAs(chosen.toStdString(), SaveFilterIndex)) return false;
  if (SavesReopenableFiles()) MainForm.RecentFiles().Add(chosen.toStdString());
  return true;
}
