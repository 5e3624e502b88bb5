#include <QLineEdit>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <QMenu>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

#include "programmer/ui/xform.h"
#include "editor/ui/xhexeditview.h"
#include "gui/pages.h"
#include "gui/settingswiring.h"
#include "shell/appversion.h"
#include "shell/scriptopt.h"
#include "shell/settingsstore.h"
#include "shell/settingsvalues.h"
#include "shell/ui/mainwin.h"
#include "shell/ui/optionsform.h"
#include "shell/ui/qtsettingsstore.h"
#include "shell/ui/updateform.h"
#include "shelluifixture.h"

namespace {

// Options, recent files and the window layout written at close come back at
// the next start.
TEST(GuiSettings, SurviveARestart) {
  TestApp();
  QTemporaryDir dir;
  const QString file = dir.filePath("kvprog.conf");
  {
    TMainForm form;
    TGuiSettings settings(form, new TQtSettingsStore(file));
    EXPECT_FALSE(form.OpenFileInSamePage);
    settings.Hex.OpenFileInSamePage = true;
    settings.Hex.UndoLimit = 77;
    form.RecentFiles().Add("/tmp/a.hex");
    form.resize(640, 480);
    ASSERT_TRUE(form.OnSaveSettings);
    form.OnSaveSettings();
  }
  TMainForm form;
  TGuiSettings settings(form, new TQtSettingsStore(file));
  EXPECT_TRUE(settings.Hex.OpenFileInSamePage);
  EXPECT_TRUE(form.OpenFileInSamePage);
  EXPECT_EQ(settings.Hex.UndoLimit, 77);
  EXPECT_EQ(form.size(), QSize(640, 480));
  ASSERT_FALSE(form.RecentFiles().Items().empty());
  EXPECT_EQ(form.RecentFiles().Items().front(), "/tmp/a.hex");
}

} // namespace

namespace {

// A page of the script kind that keeps the script options it was given.
class TScriptOptionsPage : public TFakePage {
public:
  explicit TScriptOptionsPage(TMainForm& form) : TFakePage(form, TPageKind::Script) {}
  void ApplyScriptOptions(const TScriptOptions& options) override { Taken.push_back(options); }
  std::vector<TScriptOptions> Taken;
};

// kvprog's window with its settings, stored in a file of the test's own.
class GuiSettingsWindow : public TMainFormTest {
protected:
  void SetUp() override {
    TMainFormTest::SetUp();
    Settings = std::make_unique<TGuiSettings>(*Form, new TQtSettingsStore(Dir.filePath("s.conf")));
  }
  void TearDown() override {
    while (Form->GetActivePage())
      Form->DestroyPage(Form->GetActivePage());
    Settings.reset();
    THepPage::HexOptions = nullptr;
    TMainFormTest::TearDown();
  }
  // The Help menu's item for an action, as a user reaches it.
  QAction* HelpItem(const char* action) {
    QMenu* help = Form->FindMenu("He&lp");
    if (!help) return nullptr;
    for (QAction* item : help->actions())
      if (item == Form->QtAction(action)) return item;
    return nullptr;
  }
  // Runs `look` on the Options dialog once it is open.
  void OnOptions(std::function<void(TOptionsForm&)> look) {
    QTimer::singleShot(0, Form.get(), [this, look] {
      auto* dialog = Form->findChild<TOptionsForm*>();
      ASSERT_NE(dialog, nullptr);
      ASSERT_TRUE(dialog->isVisible());
      look(*dialog);
    });
  }

  QTemporaryDir Dir;
  std::unique_ptr<TGuiSettings> Settings;
};

// "Apply" previews the dialog's hex options on every programmer page and the
// script options on every script page; Cancel puts back the window's own, OK
// keeps the new ones. Neither touches the pages' undo history while the undo
// limit stays as it was.
TEST_F(GuiSettingsWindow, OptionsApplyPreviewsAndCancelPutsBack) {
  RegisterPages(*Form);
  Form->RegisterPageKind(TPageKind::Script, [](TMainForm& m) { return new TScriptOptionsPage(m); });
  auto* one = qobject_cast<THepPage*>(Form->NewPage(TPageKind::Programmer));
  auto* two = qobject_cast<THepPage*>(Form->NewPage(TPageKind::Programmer));
  auto* script = static_cast<TScriptOptionsPage*>(Form->NewPage(TPageKind::Script));
  ASSERT_TRUE(one && two && script);
  const int before = one->HexView()->BytesPerLine();
  ASSERT_EQ(before, 16);
  auto edit = [](THepPage* page) {
    TXHexEdit& buffer = page->HexView()->Buffer();
    buffer.SetCaretOffset(0);
    buffer.TypeChar('A');
    return buffer.CanUndo();
  };

  struct TCase {
    const char* Name;
    bool Ok;
    int BytesAfter;
  } cases[] = {{"cancel", false, 16}, {"ok", true, 8}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    ASSERT_TRUE(edit(one));
    script->Taken.clear();
    bool previewed = false;
    OnOptions([&](TOptionsForm& dialog) {
      dialog.BytesPerLineEdit()->setText("8");
      dialog.ScriptPathEdit()->setText("/srv/scripts");
      dialog.ApplyClick();
      previewed = one->HexView()->BytesPerLine() == 8 && two->HexView()->BytesPerLine() == 8;
      EXPECT_EQ(Settings->Hex.BytePerLine, 16) << "a preview leaves the window's options";
      ASSERT_EQ(script->Taken.size(), 1u);
      EXPECT_EQ(script->Taken[0].DevScriptSearchPath, "/srv/scripts");
      if (c.Ok)
        dialog.OkClick();
      else
        dialog.reject();
    });
    Form->QtAction("OptionsAction")->trigger();
    EXPECT_TRUE(previewed);
    for (THepPage* page : {one, two})
      EXPECT_EQ(page->HexView()->BytesPerLine(), c.BytesAfter);
    EXPECT_EQ(Settings->Hex.BytePerLine, c.BytesAfter);
    EXPECT_TRUE(one->HexView()->Buffer().CanUndo()) << "the undo history is kept";
    ASSERT_EQ(script->Taken.size(), 2u);
    EXPECT_EQ(script->Taken[1].DevScriptSearchPath,
              c.Ok ? "/srv/scripts" : Settings->Script.DevScriptSearchPath);
  }
}

// An update file server on the loopback address: answers GET with a body,
// after a delay, and notes what the window showed when the request came.
class TLoopbackUpdateServer {
public:
  QByteArray Body;
  int DelayMs = 0;
  std::function<void()> OnRequest;
  int Requests = 0;

  TLoopbackUpdateServer() {
    Server.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&Server, &QTcpServer::newConnection, [this] {
      while (QTcpSocket* socket = Server.nextPendingConnection()) {
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
          Pending[socket] += socket->readAll();
          if (!Pending[socket].contains("\r\n\r\n")) return;
          Pending.erase(socket);
          ++Requests;
          if (OnRequest) OnRequest();
          QTimer::singleShot(DelayMs, socket, [this, socket] { Answer(socket); });
        });
      }
    });
  }
  QString Url() const { return QString("http://127.0.0.1:%1/update.txt").arg(Server.serverPort()); }

private:
  void Answer(QTcpSocket* socket) {
    socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\n"
                  "Content-Length: " +
                  QByteArray::number(Body.size()) + "\r\n\r\n" + Body);
    socket->disconnectFromHost();
  }
  QTcpServer Server;
  std::map<QTcpSocket*, QByteArray> Pending;
};

std::string VersionText(TVersion v) {
  return std::to_string(v[0]) + "." + std::to_string(v[1]) + "." + std::to_string(v[2]) + "." +
         std::to_string(v[3]);
}

// Help > Check for Updates against a server on this machine: the one window
// stays up with its lines after the check returns, whatever the answer.
TEST_F(GuiSettingsWindow, UpdateCheckFromTheHelpMenuKeepsItsWindow) {
  QAction* item = HelpItem("CheckUpdateAction");
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->text(), "C&heck For Update");
  TCheckForUpdateForm& window = Settings->UpdateForm();
  QStringList opened;
  window.ConfirmOpen = [](const QString&) { return true; };
  window.OpenUrl = [&](const QString& url) {
    opened << url;
    return true;
  };
  TVersion newer = ProgramVersion;
  ++newer[0];
  const std::string current = "v" + VersionText(ProgramVersion) + ", Release Date: ";

  TLoopbackUpdateServer server;
  QString noServer;
  {
    // A port that was just free: nothing listens there any more.
    QTcpServer gone;
    ASSERT_TRUE(gone.listen(QHostAddress::LocalHost, 0));
    noServer = QString("http://127.0.0.1:%1/update.txt").arg(gone.serverPort());
  }

  struct TCase {
    const char* Name;
    QString Url;
    std::string Body;
    int DelayMs;
    QStringList LastLines;
    QStringList Opened;
  } cases[] = {
      {"slow, up to date",
       server.Url(),
       "[kvsp]<ver>" + VersionText(ProgramVersion) + "</ver><date>d</date>[/kvsp]",
       400,
       {"Your Korvane Device Programmer software is up to date"},
       {}},
      {"newer version",
       server.Url(),
       "[kvxx]<ver>9.9.9.9</ver>[/kvxx][kvsp]<ver>" + VersionText(newer) +
           "</ver><date>1 May</date><url>https://dl.example/kv</url>[/kvsp]",
       0,
       {"New Version:", QString::fromStdString("v" + VersionText(newer) + ", Release Date: 1 May")},
       {"https://dl.example/kv"}},
      {"no server",
       noServer,
       "",
       0,
       {"Connecting to update server... Failed", "Try again later"},
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Settings->Programmer.UpdateUrl = c.Url.toStdString();
    server.Body = QByteArray::fromStdString(c.Body);
    server.DelayMs = c.DelayMs;
    opened.clear();
    QStringList whileWaiting;
    bool shownWhileWaiting = false;
    server.OnRequest = [&] {
      whileWaiting = window.Lines();
      shownWhileWaiting = window.isVisible();
      // A second command while the first waits only brings the window up.
      if (window.Running()) item->trigger();
    };
    const int requests = server.Requests;
    item->trigger();
    EXPECT_TRUE(window.isVisible()) << "the window stays after the check";
    EXPECT_FALSE(window.Running());
    QStringList lines = window.Lines();
    EXPECT_EQ(lines.mid(lines.size() - c.LastLines.size()), c.LastLines);
    EXPECT_EQ(opened, c.Opened);
    if (c.Url == server.Url()) {
      EXPECT_EQ(server.Requests, requests + 1);
      EXPECT_TRUE(shownWhileWaiting);
      EXPECT_EQ(whileWaiting, QStringList{"Connecting to update server..."});
      EXPECT_EQ(lines.value(0), "Connecting to update server... OK");
      EXPECT_EQ(lines.value(1), "Current Version:");
      EXPECT_TRUE(lines.value(2).startsWith(QString::fromStdString(current)));
    }
    // Every check uses the one window the settings made with the main window.
    EXPECT_EQ(Form->findChildren<TCheckForUpdateForm*>().size(), 1);
    if (std::string(c.Name) == "slow, up to date") Screenshot(&window, "update_check_up_to_date");
  }
  window.close();
  EXPECT_FALSE(window.isVisible());
}

} // namespace

namespace {

// The build places the example device scripts beside the program, where the
// device-script folder option points when nothing else is set.
TEST(BuildTree, ExampleDeviceScriptsSitBesideTheProgram) {
  namespace fs = std::filesystem;
  const fs::path shipped = fs::path(KV_TEST_DATA) / ".." / ".." / "packaging" / "DeviceScripts";
  const fs::path program = KV_PROGRAM_DIR;
  const std::string saved = ProgramFolder();
  ProgramFolder() = program.string();
  TScriptOptions options;
  options.Load(TMemorySettings());
  ProgramFolder() = saved;
  EXPECT_EQ(fs::path(options.DevScriptSearchPath), program / "DeviceScripts");
  int scripts = 0;
  for (const auto& entry : fs::recursive_directory_iterator(shipped)) {
    if (entry.path().extension() != ".kds") continue;
    ++scripts;
    const fs::path copy = program / "DeviceScripts" / fs::relative(entry.path(), shipped);
    SCOPED_TRACE(copy.string());
    ASSERT_TRUE(fs::exists(copy));
    std::ifstream a(entry.path(), std::ios::binary), b(copy, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(a), {}),
              std::string(std::istreambuf_iterator<char>(b), {}));
  }
  EXPECT_GT(scripts, 0);
}

} // namespace
