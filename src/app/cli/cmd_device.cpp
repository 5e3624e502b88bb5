// read, program, verify, blank, erase: one device operation as a user runs it
// on a programmer page. The options set the fields of the panel the device
// brings to the front, then the command presses the panel's button; nothing
// here knows a family.

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cli/clicontext.h"
#include "cliinterrupt.h"
#include "clipaths.h"
#include "clisession.h"
#include "deviceop.h"
#include "devices/connection.h"
#include "devices/devlist.h"
#include "devices/fileplace.h"
#include "devices/taskexec.h"
#include "editor/datafile.h"
#include "editor/xhexedit.h"
#include "families/buttonpress.h"
#include "families/familyclasses.h"
#include "families/framedpage.h"
#include "families/rangefields.h"
#include "link/usbinterface.h"
#include "production.h"
#include "shell/textcase.h"
#include "devices/socketpart.h"

namespace {

using TOp = TDeviceOp;
using TOpOptions = TDeviceOpOptions;

// The panel options in the order they are applied: the power preset, the
// area and the other inputs that decide the range's limit, the range last.
struct TPanelOptionInfo {
  const char* Option; // the panel input's name and the option without "--"
  const char* Noun;   // what a panel lacking it lacks
  const char* Help;
};
constexpr TPanelOptionInfo PanelOptions[] = {
    {"power", "power supply choice", "the connection panel's supply: 5V or 3.3V"},
    {"area", "area choice", "the panel's area radio buttons: eeprom, all or flash"},
    {"areas", "area check boxes", "PIC areas: program,eeprom,id,config,calibration"},
    {"osc", "oscillator box", "the oscillator box: KHZ or auto"},
    {"baud", "baud box", "the baud box: a rate in bits per second"},
    {"security", "security bytes", "the security bytes: XX-XX-XX-XX-XX-XX-XX-XX or none"},
    {"range", "range", "START:END, hexadecimal buffer offsets (default: the panel's range)"},
};

// The captions of a panel's erase button, whichever the family's panel has.
constexpr const char* EraseCaptions[] = {"Erase All", "Chip Erase", "Erase Flash",
                                         "Disable Protection"};

const char* ButtonCaption(TOp op) {
  switch (op) {
  case TOp::Read:
    return "Read";
  case TOp::Program:
    return "Program";
  case TOp::Verify:
    return "Verify";
  case TOp::Blank:
    return "Blank Check";
  case TOp::Erase:
    break;
  }
  return nullptr;
}

// A record file (by its name or its content) must parse: its text is never
// burnt as raw bytes unless --format raw says so; an empty file programs nothing.
bool LoadInput(const std::string& path, TXHexEdit& buffer, std::optional<TDataFormat> format,
               TLoadResult& result) {
  result = LoadDataFile(path, buffer, TLoadMode::Strict, format);
  if (result.Status != TLoadStatus::Loaded) {
    std::cerr << "kvprog-cli: " << path << ": " << result.Message;
    if (result.Status == TLoadStatus::Invalid || result.Status == TLoadStatus::ConversionError)
      std::cerr << " (not a valid " << FormatName(result.Format)
                << " file; --format raw programs its bytes as they are)";
    std::cerr << "\n";
    return false;
  }
  if (result.Empty || buffer.DataSize() == 0) {
    std::cerr << "kvprog-cli: " << path << ": the file holds no data\n";
    return false;
  }
  if (result.LooksLike != dfBinary)
    std::cerr << "kvprog-cli: warning: " << LooksLikeText(path, result) << " (--format "
              << (result.LooksLike == dfIntelHex ? "hex" : "srec") << " reads it as one)\n";
  return true;
}

// --format, else --raw: the reader the user chose; none lets the name and content decide.
bool ChosenFormat(const TOpOptions& o, std::optional<TDataFormat>& format) {
  if (!o.Format.empty()) {
    format = FormatFromWord(o.Format);
    return format.has_value();
  }
  if (o.Raw) format = dfBinary;
  return true;
}

int Fail(const std::string& text, int code = ExitUsage) {
  return CliFail(text, code);
}

// The panel's button for the operation: nullptr when the panel has none shown.
TPanelButton* OperationButton(TPanel& panel, TOp op) {
  if (op != TOp::Erase) {
    TPanelButton* b = panel.FindButton(ButtonCaption(op));
    return b && b->Visible ? b : nullptr;
  }
  for (const char* caption : EraseCaptions)
    if (TPanelButton* b = panel.FindButton(caption); b && b->Visible) return b;
  return nullptr;
}

// Sets the given panel options on the connection panel or the panel in
// front; false with the option the device's panel lacks or refuses.
bool SetPanelOptions(TFramedPage& page, TPanel& front, const TDevice& device,
                     const std::vector<std::pair<std::string, std::string>>& given,
                     TPanelOptionError& failure) {
  for (const TPanelOptionInfo& known : PanelOptions) {
    for (const auto& [option, value] : given) {
      if (option != known.Option) continue;
      TPanel* panel = page.ConnectionPanel.HasInput(option) ? &page.ConnectionPanel
                      : front.HasInput(option)              ? &front
                                                            : nullptr;
      failure.Option = option;
      failure.Value = value;
      if (!panel) {
        failure.Missing = true;
        failure.Text = "the " + device.Name + "'s panel has no " + known.Noun;
        return false;
      }
      std::string error;
      if (!panel->SetInput(option, value, error)) {
        failure.Text = device.Name + ": " + error;
        return false;
      }
    }
  }
  return true;
}

// The same, a usage error naming the option.
int ApplyPanelOptions(TFramedPage& page, TPanel& front, const TDevice& device,
                      const TOpOptions& o) {
  TPanelOptionError failure;
  if (SetPanelOptions(page, front, device, o.Panel, failure)) return ExitOk;
  if (failure.Missing) return Fail("--" + failure.Option + ": " + failure.Text);
  return Fail("--" + failure.Option + " " + failure.Value + ": " + failure.Text);
}

// The CRC-32 of the buffer's bytes inside the panel's range.
std::uint32_t RangeCrc(const TXHexEdit& buffer, const TRangeFields* range) {
  const int start = range ? std::max(range->RangeStart, 0) : 0;
  const int end = std::min(range ? range->RangeEnd : buffer.DataSize() - 1, buffer.DataSize() - 1);
  return end < start ? BufferCrc(nullptr, 0)
                     : BufferCrc(buffer.Data() + start, static_cast<std::size_t>(end - start + 1));
}

int RunOperation(TCliContext& ctx, TOp op, const char* name, const TOpOptions& o) {
  // Everything the user gave is checked before the module is touched.
  TDevice* device = FindCliDevice(o.Device);
  if (!device) return Fail("no device named '" + o.Device + "' (see: kvprog-cli devices)");

  TXHexEdit buffer;
  TFramedPage page;
  page.XHexEdit1 = &buffer;
  // The device is chosen on the active page, as in the GUI: a device script's
  // OnSelectDevice handler sees the page and its lines are printed.
  TCliServices selecting(ctx.Yes, ctx.Quiet);
  TServicesScope selectingScope(selecting);
  selecting.ActivePage = &page;
  page.AttachDevice(device);
  struct TDetach {
    TDevice* D;
    TFramedPage& P;
    ~TDetach() { D->DetachPage(&P); }
  } detach{device, page};
  TPanel* front = page.FrontPanel();
  if (!front)
    return Fail(device->Name + ": the device's family is not built yet; it has no panel to run");
  // The panel's erase takes the whole part (or area): a range would be a claim it does not keep.
  if (op == TOp::Erase)
    for (const auto& option : o.Panel)
      if (option.first == "range")
        return Fail("--range: the " + device->Name +
                    "'s erase takes the whole part; it cannot be limited to a range");
  if (const int code = ApplyPanelOptions(page, *front, *device, o); code != ExitOk) return code;
  // The same reading of the row as the GUI page's 3.3 V preset.
  const bool lowVoltagePart = THC05BConFrame1::SaysThreeVolts(device->Name) ||
                              THC05BConFrame1::SaysThreeVolts(device->Descr);
  if (lowVoltagePart && page.ConnectionPanel.PowerSupply == 0)
    std::cerr << "kvprog-cli: warning: " << device->Name
              << " is a 3.3 V part and the connection panel's supply is 5V (--power 3.3V)\n";
  TPanelButton* button = OperationButton(*front, op);
  if (!button)
    return Fail("the " + device->Name + "'s panel has no " +
                (op == TOp::Erase ? std::string("erase") : ButtonCaption(op)) + " button");
  // A button the panel's choices disable would do nothing: say so.
  if (!button->Enabled)
    return Fail("the " + device->Name + "'s \"" + button->Caption +
                "\" is not available with these options (see the panel's area)");
  TPanelCheck* modifiedOnly = front->FindCheck(ProgramModifiedOnlyCaption);
  if (o.ModifiedOnly && (!modifiedOnly || !modifiedOnly->Visible || !modifiedOnly->Enabled))
    return Fail("--modified-only: the " + device->Name + "'s panel has no " +
                ProgramModifiedOnlyCaption);
  TPanelButton* readButton = front->FindButton("Read");
  if (o.ModifiedOnly && !readButton)
    return Fail("--modified-only: the " + device->Name + "'s panel cannot read the part first");

  std::optional<TDataFormat> format;
  if (!ChosenFormat(o, format)) return Fail("--format " + o.Format + ": expected hex, srec or raw");
  const TRangeFields* range = front->Range();
  // A range given on the command line (not the panel's default).
  const bool rangeGiven = std::any_of(o.Panel.begin(), o.Panel.end(),
                                      [](const auto& option) { return option.first == "range"; });
  TPlacedFile input; // the file at the buffer's offsets, and which of them it holds
  TProductionRun production(o.Production, name, device->Name);
  std::optional<std::uint32_t> fileCrc; // the crc command's, for --expect-crc
  if (op == TOp::Program || op == TOp::Verify) {
    TXHexEdit file;
    TLoadResult loaded;
    if (std::string why; !CheckInputPath("-i", o.File, why)) return Fail(why);
    if (!LoadInput(o.File, file, format, loaded)) return ExitUsage;
    fileCrc = BufferCrc(file.Data(), static_cast<std::size_t>(file.DataSize()));
    production.SetImage(o.File, fileCrc);
    const auto size = static_cast<std::size_t>(file.DataSize());
    if (loaded.Format == dfBinary && rangeGiven && range && range->RangeStart > 0 &&
        static_cast<int>(size) <= range->RangeEnd - range->RangeStart + 1) {
      // A raw file of a range (what read --range writes) holds the range's bytes.
      input = PlaceFile(nullptr, file.Data(), size, loaded.Held);
      const auto start = static_cast<std::size_t>(range->RangeStart);
      input.Bytes.insert(input.Bytes.begin(), start, 0xFF);
      for (std::size_t i = 0; i < start; ++i)
        input.Bytes[i] = device->BlankByte(static_cast<int>(i));
      input.Held = {{start, start + size}};
    } else {
      input = PlaceFile(device, file.Data(), size, loaded.Held);
    }
    for (const std::string& note : input.LeftOut)
      std::cerr << "kvprog-cli: note: " << o.File << " " << note << "; not part of this run\n";
    if (input.Held.empty()) return Fail(o.File + ": nothing in the file is for this area");
    const std::uint64_t last = input.Held.back().End;
    if (range && last > static_cast<std::uint64_t>(range->EndLimit()))
      return Fail(o.File + " holds " + std::to_string(last) + " bytes; " + device->Name +
                  " holds " + std::to_string(range->EndLimit()));
    // Without --range the operation covers the panel's range, widened to every
    // byte the file holds in the area (a whole image of EEPROM, flash and
    // vectors goes in one run, whatever the panel's default).
    if (!rangeGiven && range) {
      const int lo = std::min<int>(range->RangeStart, static_cast<int>(input.Held.front().Start));
      const int hi = std::max<int>(range->RangeEnd, static_cast<int>(last) - 1);
      if ((lo < range->RangeStart || hi > range->RangeEnd) && front->Range())
        front->Range()->SetRange(lo, hi);
    }
    // Data where the area has registers or RAM cannot be burnt: said before the part is touched.
    if (op == TOp::Program)
      for (const TSpan& span : input.Held)
        for (auto at = static_cast<int>(span.Start); at < static_cast<int>(span.End); ++at)
          if ((!range || (at >= range->RangeStart && at <= range->RangeEnd)) &&
              !device->Programmable(at)) {
            char where[16];
            std::snprintf(where, sizeof where, "%4.4Xh", static_cast<unsigned>(at));
            return Fail(o.File + " holds data at " + where + ", which the " + device->Name +
                        " cannot program (registers or RAM); nothing was written");
          }
  }
  if (op == TOp::Read) {
    std::string why;
    if (!CheckOutputPath("-o", o.File, why)) return Fail(why);
  }
  if (o.CheckOnly) {
    // The production checks without a file or database opened: the numbers'
    // place and size as if they came from the first number.
    TProductionOptions checks = o.Production;
    checks.Log.clear();
    if (!checks.Db.empty() || !checks.SerialFile.empty()) {
      checks.Db.clear();
      checks.SerialFile.clear();
      if (checks.SerialNumber.empty()) checks.SerialNumber = "0";
    }
    return TProductionRun(checks, name, device->Name)
        .Prepare(fileCrc, range ? range->RangeStart : 0,
                 range ? range->RangeEnd : buffer.DataSize() - 1);
  }
  {
    const int code = production.Prepare(fileCrc, range ? range->RangeStart : 0,
                                        range ? range->RangeEnd : buffer.DataSize() - 1);
    if (code != ExitOk) return code;
  }

  TCliSession session(ctx);
  TInterruptGuard interrupts;
  // From here on every outcome goes into the log, and a serial number taken
  // goes back unless the part succeeded.
  const auto finish = [&](int code, std::optional<std::uint32_t> crc = std::nullopt) {
    const std::string& last = session.Console().LastMessage();
    return production.Finish(code, session.ModuleSerialText(),
                             last.empty() ? session.FailureText() : last, TaskForm().ErrorCount,
                             crc);
  };
  // A module that is not there is worth a line; bad options are not.
  if (!session.Ready()) return ctx.ExitCode == ExitNoModule ? finish(ctx.ExitCode) : ctx.ExitCode;
  // A device script's button handler works on the page it was attached to.
  session.Console().ActivePage = &page;
  if (int code = ExitOk; !session.OpenModule(code)) return finish(code);
  std::string error;
  if (!session.InsertTarget(SocketPartOf(*device), error)) return finish(Fail(error));

  TTaskForm& task = TaskForm();
  bool failed = false;
  const auto inputSize = static_cast<int>(input.Bytes.size());
  // The bytes of the operation: the range, else the whole buffer the file reaches.
  const int opStart = range ? range->RangeStart : 0;
  const int opEnd = range ? range->RangeEnd : std::max(inputSize, buffer.DataSize()) - 1;
  // A file that leaves bytes of the range out changes only its own: the part
  // is read first and the file's bytes laid over what it holds, so the rest
  // is written back as it was (and compares equal).
  const bool partial = (op == TOp::Program || op == TOp::Verify) &&
                       !SpansCover(input.Held, static_cast<std::uint64_t>(opStart),
                                   static_cast<std::uint64_t>(std::max(opStart, opEnd)));
  const bool canRead = readButton && readButton->Visible && readButton->Enabled;
  // Where the panel programs marked bytes only, a partial file marks its own
  // bytes that differ: nothing else is written (an HC908's registers and RAM
  // between its areas are never touched).
  const bool marked = op == TOp::Program && canRead && (o.ModifiedOnly || partial) &&
                      modifiedOnly && modifiedOnly->Visible && modifiedOnly->Enabled;
  std::vector<std::uint8_t> part; // the part as read first
  if ((o.ModifiedOnly || partial) && canRead) {
    if (buffer.DataSize() < inputSize) buffer.SetLastIndex(inputSize - 1);
    std::fill(buffer.Data(), buffer.Data() + buffer.DataSize(), 0xFF);
    failed = PressForOutcome(*readButton) != TPressOutcome::Succeeded;
    if (failed) {
      std::cerr << "kvprog-cli: the part could not be read first; nothing was "
                << (op == TOp::Program ? "written" : "compared") << "\n";
    }
    part.assign(buffer.Data(), buffer.Data() + buffer.DataSize());
  } else if (inputSize > 0) {
    if (partial && op == TOp::Program)
      std::cerr << "kvprog-cli: note: the " << device->Name
                << "'s panel cannot read the part first: the bytes " << o.File
                << " leaves out are programmed blank\n";
    // Where the file is silent the buffer holds what an erased part holds.
    if (buffer.DataSize() < inputSize) buffer.SetLastIndex(inputSize - 1);
    std::copy(input.Bytes.begin(), input.Bytes.end(), buffer.Data());
    for (int i = inputSize; i < buffer.DataSize(); ++i)
      buffer.Data()[i] = device->BlankByte(i);
  }
  if (!failed && !part.empty()) {
    if (buffer.DataSize() < inputSize) buffer.SetLastIndex(inputSize - 1);
    for (const TSpan& span : input.Held)
      std::copy(input.Bytes.begin() + static_cast<std::ptrdiff_t>(span.Start),
                input.Bytes.begin() + static_cast<std::ptrdiff_t>(span.End),
                buffer.Data() + span.Start);
  }
  if (!failed && op == TOp::Program)
    if (const int code = production.PutSerial(buffer.Data(), buffer.DataSize(), page.ModifiedList,
                                              session.ModuleSerialText());
        code != ExitOk)
      return finish(code);
  if (!failed && marked) {
    // Only the bytes where the part differs from what it is to hold.
    const int end = std::min<int>(opEnd, static_cast<int>(part.size()) - 1);
    for (int i = opStart; i <= end; ++i)
      if (buffer.Data()[i] != part[static_cast<std::size_t>(i)]) page.ModifiedList.AddOffset(i);
    modifiedOnly->Checked = true;
    if (modifiedOnly->OnClick) modifiedOnly->OnClick();
  }

  task.VerifyAfterProgram = !o.NoVerify;
  if (!failed) {
    const TPressOutcome outcome = PressForOutcome(*button);
    failed = outcome != TPressOutcome::Succeeded;
    if (outcome == TPressOutcome::NothingRan)
      std::cerr << "kvprog-cli: the \"" << button->Caption
                << "\" button's handler ran no operation; nothing was done\n";
  }

  if (task.TaskResult == trProgramCancel || task.TaskResult == trEraseCancel)
    std::cerr << "kvprog-cli: the confirmation was refused; nothing was written\n";
  if (task.TaskResult == trDevPowerError) {
    // The supply the module gives is set by its jumper J1, not by the panel.
    const bool low = page.ConnectionPanel.PowerSupply == 1;
    const std::string j1 = low ? "open" : "closed";
    std::cerr << "kvprog-cli: the target supply is outside the " << (low ? "3.3V" : "5V")
              << " preset's window: the module's jumper J1 must be " << j1
              << (low ? " for 3.3 V" : " for 5 V")
              << (session.VirtualModule() ? " (--jumper J1=" + j1 + ")" : std::string()) << "\n";
  }
  int code = failed ? ExitFailure : ExitOk;
  // A part that read as nothing at all is not saved as if it were data.
  if (code == ExitOk && op == TOp::Read && task.ZeroRead && !o.AllowZeroRead) {
    std::cerr << "kvprog-cli: the " << device->Name
              << " read as 0000h everywhere; nothing was written to " << o.File
              << " (--allow-zero-read keeps such a read)\n";
    code = ExitFailure;
  }
  if (CliInterrupted()) {
    std::cerr << "kvprog-cli: interrupted; the target is switched off and its pins released\n";
    code = ExitInterrupted;
  }
  std::optional<std::uint32_t> crc;
  if (op == TOp::Program || op == TOp::Verify) crc = RangeCrc(buffer, front->Range());
  if (code == ExitOk && op == TOp::Read && !CliInterrupted()) {
    const int start = range ? range->RangeStart : 0;
    const int end = range ? range->RangeEnd : buffer.DataSize() - 1;
    std::vector<std::uint8_t> bytes(buffer.Data() + start, buffer.Data() + end + 1);
    if (start == 0) device->BufferToFile(bytes);
    crc = BufferCrc(bytes.data(), bytes.size());
    // Record files keep the range's addresses (the device's own for an area
    // toolchains place elsewhere), so that program --range takes them back.
    const std::uint64_t base = FileAddressOf(device, start, end);
    const TDataFormat outFormat = format ? *format : FormatFromExtension(o.File);
    std::string why;
    if (!SaveDataFile(o.File, bytes.data(), bytes.size(), outFormat, why, base))
      code = Fail(why, ExitFailure);
  }
  if (!session.DumpTarget(error)) code = Fail(error, ExitFailure);
  return finish(code, crc);
}

CLI::App* AddOp(CLI::App& app, TCliContext& ctx, TOp op, const char* name, const char* help) {
  auto o = std::make_shared<TOpOptions>();
  auto* cmd = app.add_subcommand(name, help);
  cmd->fallthrough(); // the global options may follow the command
  cmd->add_option("-d,--device", o->Device, "the device's name or identifier (24C02, i2cn02)")
      ->required();
  for (const TPanelOptionInfo& known : PanelOptions) {
    const std::string option = known.Option;
    cmd->add_option_function<std::string>(
        "--" + option,
        [o, option](const std::string& value) { o->Panel.emplace_back(option, value); },
        std::string(known.Help) + " (only where the device's panel has it)");
  }
  if (op == TOp::Read) {
    cmd->add_option("-o,--output", o->File,
                    "file to write (.hex/.ihx, .s19/.s28/.s37/.mot/.srec, else raw); record "
                    "files keep the range's addresses, a raw file holds the range's bytes")
        ->required();
    cmd->add_option("--format", o->Format, "write hex (Intel HEX), srec or raw, whatever the name")
        ->type_name("hex|srec|raw");
  }
  if (op == TOp::Program || op == TOp::Verify) {
    cmd->add_option("-i,--input", o->File,
                    "data file: Intel HEX or S-records by name or content, else raw")
        ->required();
    cmd->add_option("--format", o->Format, "read the input as hex, srec or raw, whatever its name")
        ->type_name("hex|srec|raw");
    cmd->add_flag("--raw", o->Raw, "read the input as raw bytes (--format raw)");
  }
  if (op == TOp::Read)
    cmd->add_flag("--allow-zero-read", o->AllowZeroRead,
                  "save a read that gave 0000h everywhere (a code-protected PIC); by default it "
                  "fails as a missing or unpowered part");
  if (op == TOp::Program) {
    cmd->add_flag("--modified-only", o->ModifiedOnly,
                  "read the part first and program only the bytes that differ");
    cmd->add_flag("--no-verify", o->NoVerify,
                  "do not verify the range after programming (verified by default)");
  }
  AddProductionOptions(*cmd, o->Production, op == TOp::Program);
  cmd->callback([&ctx, op, name, o] { ctx.ExitCode = RunOperation(ctx, op, name, *o); });
  return cmd;
}

} // namespace

std::vector<std::string> CliAreaWords(const std::string& key) {
  std::vector<std::string> words;
  TDevice* device = FindCliDevice(key);
  if (!device) return words;
  TXHexEdit buffer;
  TFramedPage page;
  page.XHexEdit1 = &buffer;
  page.AttachDevice(device);
  TPanel* front = page.FrontPanel();
  if (front && front->HasInput("area"))
    for (const char* area : {"eeprom", "all", "flash"}) {
      std::string error;
      if (front->SetInput("area", area, error)) words.emplace_back(area);
    }
  device->DetachPage(&page);
  return words;
}

int RunDeviceOperation(TCliContext& ctx, TDeviceOp op, const TDeviceOpOptions& o) {
  constexpr const char* Names[] = {"read", "program", "verify", "blank", "erase"};
  return RunOperation(ctx, op, Names[static_cast<int>(op)], o);
}

std::vector<std::string> PanelOptionNames() {
  std::vector<std::string> names;
  for (const TPanelOptionInfo& known : PanelOptions)
    names.emplace_back(known.Option);
  return names;
}

bool CheckPanelOptions(TDevice& device,
                       const std::vector<std::pair<std::string, std::string>>& panel,
                       TPanelOptionError& error) {
  TXHexEdit buffer;
  TFramedPage page;
  page.XHexEdit1 = &buffer;
  page.AttachDevice(&device);
  TPanel* front = page.FrontPanel();
  const bool ok = !front || SetPanelOptions(page, *front, device, panel, error);
  device.DetachPage(&page);
  return ok;
}

void AddDeviceOpCommands(CLI::App& app, TCliContext& ctx) {
  AddOp(app, ctx, TOp::Read, "read", "read a device into a file");
  AddOp(app, ctx, TOp::Program, "program",
        "program a device from a file: the bytes the file holds are written, the part's "
        "other bytes stay as they were (read first and written back where the file is "
        "silent); a raw file with --range START:END lands at START when it fits the range");
  AddOp(app, ctx, TOp::Verify, "verify",
        "compare a device with the bytes a file holds (the part's other bytes are not the "
        "file's and are not compared)");
  AddOp(app, ctx, TOp::Blank, "blank", "check that a device is erased (every byte FFh)");
  AddOp(app, ctx, TOp::Erase, "erase",
        "erase a whole device (the panel's Erase All, Chip Erase, Erase Flash or "
        "Disable Protection)");
}
