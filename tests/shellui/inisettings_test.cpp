// The command line reads the GUI's options without Qt: what QSettings writes
// must read back the same through the plain reader.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "shell/inisettings.h"
#include "shell/scriptopt.h"
#include "shell/ui/qtsettingsstore.h"

TEST(IniSettings, ReadsWhatQSettingsWrote) {
  QTemporaryDir dir;
  const QString file = dir.filePath("Device Programmer.conf");
  const std::vector<std::string> texts = {"/home/user/Device Scripts",
                                          "C:\\Korvane\\DeviceScripts",
                                          "a, b; c = d",
                                          "  padded  ",
                                          "\"quoted\"",
                                          "@at the start",
                                          "line\nbreak\ttab",
                                          "Grüße µ",
                                          "",
                                          "#not a comment"};
  const std::vector<std::uint8_t> bytes = {0, 1, ',', '"', 0x7F, 0x80, 0xFF, '\\', ')'};
  {
    TQtSettingsStore qt(file);
    for (size_t i = 0; i < texts.size(); ++i)
      qt.WriteString("ScriptEditor", "Text" + std::to_string(i), texts[i]);
    qt.WriteString("", "Base", "base value");
    qt.WriteString("Group With Space", "Key", "x");
    qt.WriteBinary("Fonts", "Raw", bytes);
    qt.Sync();
  }
  TMemorySettings read;
  ASSERT_TRUE(ReadIniSettings(file.toStdString(), read));
  for (size_t i = 0; i < texts.size(); ++i)
    EXPECT_EQ(read.ReadString("ScriptEditor", "Text" + std::to_string(i)), texts[i]) << i;
  EXPECT_EQ(read.ReadString("", "Base"), "base value");
  EXPECT_EQ(read.ReadString("Group With Space", "Key"), "x");
  EXPECT_EQ(read.ReadBinary("Fonts", "Raw"), bytes);
}

TEST(IniSettings, TheDeviceScriptFolderOption) {
  QTemporaryDir dir;
  const QString file = dir.filePath("options.conf");
  {
    TQtSettingsStore qt(file);
    TScriptOptions opt;
    opt.DevScriptSearchPath = "/srv/line 3/DeviceScripts";
    opt.Save(qt);
    qt.Sync();
  }
  TMemorySettings read;
  ASSERT_TRUE(ReadIniSettings(file.toStdString(), read));
  TScriptOptions opt;
  opt.Load(read);
  EXPECT_EQ(opt.DevScriptSearchPath, "/srv/line 3/DeviceScripts");
  EXPECT_FALSE(ReadIniSettings(dir.filePath("missing.conf").toStdString(), read));
}

TEST(IniSettings, TheUserFileIsTheGuiOne) {
  TQtSettingsStore user;
  EXPECT_EQ(user.Settings().fileName().toStdString(), UserSettingsFile());
}
