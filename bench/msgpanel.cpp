// A verify flood: a random 1 MiB image verified against a blank part reports
// every byte that is not FFh, about 1,044,000 "Verify Error" lines, through
// the task runner's own VerifyError. The window's message panel (offscreen,
// the event loop pumped every 64 bytes as the serial memories' verify does)
// beside the anchor of the same run: the console services kvprog-cli uses,
// writing to /dev/null. Counters: the memory the lines hold and what is left
// after Clear Messages.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <cstdio>
#include <fstream>
#include <memory>
#include <random>
#include <unistd.h>
#include <vector>

#include "devices/taskexec.h"
#include "shell/consoleservices.h"
#include "shell/ui/mainwin.h"
#include "shell/ui/msgpanel.h"

namespace {

constexpr int ImageSize = 1 << 20;
constexpr int BlockBytes = 64; // bytes read between two pumps of the event loop

const std::vector<std::uint8_t>& Image() {
  static const std::vector<std::uint8_t> image = [] {
    std::vector<std::uint8_t> bytes(ImageSize);
    std::mt19937 random(2024);
    for (auto& b : bytes)
      b = static_cast<std::uint8_t>(random());
    return bytes;
  }();
  return image;
}

// Resident memory of the process in MiB.
double RssMiB() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1 << 20);
}

// The verify's reporting: every byte compared with the blank part's FFh.
long VerifyAgainstBlank(int bytes) {
  const std::vector<std::uint8_t>& image = Image();
  TTaskForm& task = TaskForm();
  long lines = 0;
  for (int address = 0; address < bytes; ++address) {
    if (image[static_cast<std::size_t>(address)] != 0xFF) {
      task.VerifyError(address, image[static_cast<std::size_t>(address)], 0xFF);
      ++lines;
    }
    if (address % BlockBytes == BlockBytes - 1) Services().ProcessMessages();
  }
  return lines;
}

TMainForm& Window() {
  static std::unique_ptr<TMainForm> form = [] {
    auto f = std::make_unique<TMainForm>();
    f->resize(1000, 700);
    f->show();
    QApplication::processEvents();
    return f;
  }();
  return *form;
}

void BM_MessagePanel(benchmark::State& state) {
  TMainForm& form = Window();
  TServicesScope scope(form);
  TMsgsPanel* panel = form.MsgsPanel();
  double held = 0, afterClear = 0, model = 0;
  long lines = 0;
  for (auto _ : state) {
    const double before = RssMiB();
    lines = VerifyAgainstBlank(ImageSize);
    panel->Flush();
    QApplication::processEvents(); // the last repaint
    state.PauseTiming();
    model = static_cast<double>(panel->MessageLog().BytesHeld()) / (1 << 20);
    held = RssMiB() - before;
    form.ClearMessages();
    QApplication::processEvents();
    afterClear = RssMiB() - before;
    state.ResumeTiming();
  }
  state.counters["lines"] = static_cast<double>(lines);
  state.counters["model_MiB"] = model;
  state.counters["rss_held_MiB"] = held;
  state.counters["rss_after_clear_MiB"] = afterClear;
}
BENCHMARK(BM_MessagePanel)->Iterations(3)->Unit(benchmark::kMillisecond);

// The anchor: the same lines the way kvprog-cli writes them.
void BM_AnchorConsole(benchmark::State& state) {
  std::FILE* null = std::fopen("/dev/null", "w");
  TConsoleServices console(true, true, null, null);
  TServicesScope scope(console);
  long lines = 0;
  for (auto _ : state)
    lines = VerifyAgainstBlank(ImageSize);
  std::fclose(null);
  state.counters["lines"] = static_cast<double>(lines);
}
BENCHMARK(BM_AnchorConsole)->Iterations(3)->Unit(benchmark::kMillisecond);

// For the record, the text-document panel this replaced, on 1/64 of the image
// (it grows worse than linearly): a plain-text editor appending each line,
// selecting it and scrolling it into view.
class TDocumentServices : public TConsoleServices {
public:
  explicit TDocumentServices(QPlainTextEdit& memo) : TConsoleServices(true, true), Memo(memo) {}
  void AddMessage(const std::string& text) override {
    Memo.appendPlainText(QString::fromStdString(text));
    QTextCursor cursor(Memo.document()->lastBlock());
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    Memo.setTextCursor(cursor);
    Memo.ensureCursorVisible();
  }
  void ProcessMessages() override { QApplication::processEvents(); }

private:
  QPlainTextEdit& Memo;
};

void BM_TextDocumentPanel(benchmark::State& state) {
  QPlainTextEdit memo;
  memo.setReadOnly(true);
  memo.setLineWrapMode(QPlainTextEdit::NoWrap);
  memo.resize(1000, 200);
  memo.show();
  TDocumentServices services(memo);
  TServicesScope scope(services);
  long lines = 0;
  for (auto _ : state) {
    lines = VerifyAgainstBlank(ImageSize / 64);
    QApplication::processEvents();
    state.PauseTiming();
    memo.clear();
    state.ResumeTiming();
  }
  state.counters["lines"] = static_cast<double>(lines);
}
BENCHMARK(BM_TextDocumentPanel)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  int qtArgc = 1;
  QApplication app(qtArgc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
