#include <filesystem>
#include <fstream>
#include <iterator>

#include "editor/datafile.h"
#include "editor/ui/xhexeditview.h"
#include "editor/xhexedit.h"
#include "pagefixture.h"

namespace {

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class PageSaveFormat : public TProgrammerPageTest {
protected:
  THepPage* PageHolding(int size) {
    THepPage* page = NewPage();
    if (!page) return nullptr;
    TXHexEdit& e = page->HexView()->Buffer();
    e.NewData("Untitled1", size - 1);
    for (int i = 0; i < size; ++i)
      e.Data()[i] = static_cast<std::uint8_t>(i);
    return page;
  }
};

// Save As writes what the chosen filter, else the name's extension, says; a
// name typed without an extension takes the filter's.
TEST_F(PageSaveFormat, SaveAsWritesTheFormatTheFilterOrExtensionSays) {
  struct {
    const char* Typed;
    int Filter; // the pair of the Save As filter: 0 any, 1 binary, 2 Intel HEX, 3 S-records
    const char* Written;
    TDataFormat Format;
  } const cases[] = {
      {"e24.hex", 0, "e24.hex", dfIntelHex},  {"e24b", 2, "e24b.hex", dfIntelHex},
      {"e24.s19", 0, "e24.s19", dfSRecord},   {"e24c", 3, "e24c.s19", dfSRecord},
      {"e24.mot", -1, "e24.mot", dfSRecord},  {"e24.bin", 0, "e24.bin", dfBinary},
      {"e24d", 1, "e24d.bin", dfBinary},      {"e24.dat", 2, "e24.dat", dfIntelHex},
  };
  for (const auto& c : cases) {
    THepPage* page = PageHolding(256);
    ASSERT_NE(page, nullptr);
    page->AskSaveName = [&](const QString&, const QString&, const QString&) {
      page->SaveFilterIndex = c.Filter;
      return QString::fromStdString(PathOf(c.Typed));
    };
    ASSERT_TRUE(page->SaveAs()) << c.Typed;
    const std::string written = PathOf(c.Written);
    ASSERT_TRUE(std::filesystem::exists(written)) << c.Typed;
    const std::string text = ReadText(written);
    switch (c.Format) {
    case dfIntelHex:
      EXPECT_EQ(text.rfind(":10000000000102030405060708090A0B0C0D0E0F78\r\n", 0), 0u) << c.Typed;
      EXPECT_NE(text.find(":00000001FF"), std::string::npos) << c.Typed;
      break;
    case dfSRecord:
      EXPECT_EQ(text.rfind("S0", 0), 0u) << c.Typed;
      EXPECT_NE(text.find("\r\nS113000000010203"), std::string::npos) << c.Typed;
      break;
    case dfBinary:
      EXPECT_EQ(text.size(), 256u) << c.Typed;
      break;
    }
    // The file reads back as its own format, byte for byte.
    TXHexEdit back;
    const TLoadResult result = c.Format == dfIntelHex  ? LoadIntelHex(text, written, back)
                               : c.Format == dfSRecord ? LoadSRecords(text, written, back)
                                                       : LoadBinary(text, written, back);
    ASSERT_EQ(result.Status, TLoadStatus::Loaded) << c.Typed << ": " << result.Message;
    ASSERT_EQ(back.DataSize(), 256) << c.Typed;
    EXPECT_EQ(back.Data()[0xAB], 0xAB) << c.Typed;
    Form->ClosePage();
  }
}

// Reopening a saved record file gives no warning, and Save keeps its format.
TEST_F(PageSaveFormat, ASavedHexFileReopensAndSavesAsHex) {
  THepPage* page = PageHolding(32);
  ASSERT_NE(page, nullptr);
  const std::string path = PathOf("e24.hex");
  page->AskSaveName = [&](const QString&, const QString&, const QString&) {
    return QString::fromStdString(path);
  };
  ASSERT_TRUE(page->SaveAs());
  Form->ClosePage();
  Asked.clear();
  Form->OpenFiles({QString::fromStdString(path)});
  Pump();
  auto* again = qobject_cast<THepPage*>(Form->GetActivePage());
  ASSERT_NE(again, nullptr);
  EXPECT_TRUE(Asked.empty()) << Asked.front();
  TXHexEdit& e = again->HexView()->Buffer();
  ASSERT_GE(e.DataSize(), 32);
  EXPECT_EQ(e.Data()[31], 31);
  e.SetCaretOffset(0);
  Type(again->HexView(), "AA");
  ASSERT_TRUE(again->Save());
  EXPECT_EQ(ReadText(path).rfind(":10000000AA01", 0), 0u) << ReadText(path);
}

// A record file that did not parse was read as its raw bytes: Save writes
// those bytes back, not records of them.
TEST_F(PageSaveFormat, ARecordFileReadAsRawIsSavedRaw) {
  const std::string path = PathOf("broken.hex");
  {
    std::ofstream out(path, std::ios::binary);
    out << "not records\r\n";
  }
  Answers.clear();
  Form->OpenFiles({QString::fromStdString(path)});
  Pump();
  auto* page = qobject_cast<THepPage*>(Form->GetActivePage());
  ASSERT_NE(page, nullptr);
  TXHexEdit& e = page->HexView()->Buffer();
  e.SetCaretOffset(0);
  Type(page->HexView(), "4E");
  ASSERT_TRUE(page->Save());
  EXPECT_EQ(ReadText(path).substr(0, 13), "Not records\r\n");
}

} // namespace

namespace {

// A baseline PIC's buffer keeps its configuration word after the program
// words; its hex files hold it at word FFFh (byte 1FFEh), where assemblers
// put it: Save As writes it there, as the command line does.
TEST_F(PageSaveFormat, APicsConfigurationWordGoesWhereItsFilesHoldIt) {
  THepPage* page = PageWith("PIC12F509");
  ASSERT_NE(page, nullptr);
  TXHexEdit& e = page->HexView()->Buffer();
  constexpr int ConfStart = 0xFFE; // the catalogue's place in the buffer
  ASSERT_GE(e.DataSize(), ConfStart + 2);
  e.Data()[0] = 0x25; // a program word
  e.Data()[1] = 0x0C;
  e.Data()[ConfStart] = 0xEA;
  e.Data()[ConfStart + 1] = 0x0F;
  const std::string path = PathOf("p509.hex");
  page->AskSaveName = [&](const QString&, const QString&, const QString&) {
    page->SaveFilterIndex = 2;
    return QString::fromStdString(path);
  };
  ASSERT_TRUE(page->SaveAs());
  TXHexEdit back;
  const TLoadResult result = LoadIntelHex(ReadText(path), path, back);
  ASSERT_EQ(result.Status, TLoadStatus::Loaded) << result.Message;
  ASSERT_GE(back.DataSize(), 0x2000);
  EXPECT_EQ(back.Data()[0], 0x25);
  EXPECT_EQ(back.Data()[0x1FFE], 0xEA);
  EXPECT_EQ(back.Data()[0x1FFF], 0x0F);
  EXPECT_EQ(back.Data()[ConfStart], 0xFF) << "the word is not also left at the buffer's place";
  EXPECT_EQ(e.Data()[ConfStart], 0xEA) << "saving changes nothing in the buffer";
}

} // namespace
