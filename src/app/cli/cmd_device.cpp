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
#include <string>
#include <utility>
#include <vector>

#include "cli/clicontext.h"
#include "clisession.h"
#include "devices/connection.h"
#include "devices/devlist.h"
#include "devices/taskexec.h"
#include "editor/datafile.h"
#include "editor/xhexedit.h"
#include "families/familyclasses.h"
#include "families/framedpage.h"
#include "families/rangefields.h"
#include "link/usbinterface.h"
#include "production.h"
#include "shell/textcase.h"
#include "socketpart.h"

namespace {

enum class TOp { Read, Program, Verify, Blank, Erase };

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

struct TOpOptions {
  std::string Device;
  std::string File;
  bool ModifiedOnly = false;
  bool Raw = false;
  bool NoVerify = false;
  bool AllowZeroRead = false;
  std::vector<std::pair<std::string, std::string>> Panel; // option, value as given
  TProductionOptions Production;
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

// A file named as Intel HEX or S-records must parse: its text is never
// burnt as raw bytes unless --raw says so; an empty file programs nothing.
bool LoadInput(const std::string& path, TXHexEdit& buffer, bool raw) {
  const TLoadResult result = LoadDataFile(path, buffer, raw ? TLoadMode::Raw : TLoadMode::Strict);
  if (result.Status != TLoadStatus::Loaded) {
    std::cerr << "kvprog-cli: " << path << ": " << result.Message;
    if (result.Status == TLoadStatus::Invalid || result.Status == TLoadStatus::ConversionError)
      std::cerr << " (not a valid " << FormatName(result.Format)
                << " file; --raw programs its bytes as they are)";
    std::cerr << "\n";
    return false;
  }
  if (result.Empty || buffer.DataSize() == 0) {
    std::cerr << "kvprog-cli: " << path << ": the file holds no data\n";
    return false;
  }
  return true;
}

// The output can be written: an existing file is opened for appending, a new
// one is made and taken away again, so a read never fails at its end.
bool CheckWritable(const std::string& path, std::string& error) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const bool existed = fs::exists(path, ec);
  if (existed && fs::is_directory(path, ec)) {
    error = path + ": is a folder";
    return false;
  }
  {
    std::ofstream probe(path, std::ios::binary | std::ios::app);
    if (!probe) {
      error = path + ": cannot be written";
      return false;
    }
  }
  if (!existed) fs::remove(path, ec);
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
// front; a usage error names the device when its panel lacks one.
int ApplyPanelOptions(TFramedPage& page, TPanel& front, const TDevice& device,
                      const TOpOptions& o) {
  for (const TPanelOptionInfo& known : PanelOptions) {
    for (const auto& [option, value] : o.Panel) {
      if (option != known.Option) continue;
      TPanel* panel = page.ConnectionPanel.HasInput(option) ? &page.ConnectionPanel
                      : front.HasInput(option)              ? &front
                                                            : nullptr;
      if (!panel)
        return Fail("--" + option + ": the " + device.Name + "'s panel has no " + known.Noun);
      std::string error;
      if (!panel->SetInput(option, value, error))
        return Fail("--" + option + " " + value + ": " + device.Name + ": " + error);
    }
  }
  return ExitOk;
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
  page.AttachDevice(device);
  TPanel* front = page.FrontPanel();
  if (!front)
    return Fail(device->Name + ": the device's family is not built yet; it has no panel to run");
  if (const int code = ApplyPanelOptions(page, *front, *device, o); code != ExitOk) return code;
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

  std::vector<std::uint8_t> input;
  int inputSize = 0;
  TProductionRun production(o.Production, name, device->Name);
  std::optional<std::uint32_t> fileCrc; // the crc command's, for --expect-crc
  if (op == TOp::Program || op == TOp::Verify) {
    TXHexEdit file;
    if (!LoadInput(o.File, file, o.Raw)) return ExitUsage;
    if (!o.Production.ExpectCrc.empty())
      fileCrc = BufferCrc(file.Data(), static_cast<std::size_t>(file.DataSize()));
    // The file's layout as the device's buffer has it (a word kept elsewhere).
    input.assign(file.Data(), file.Data() + file.DataSize());
    device->FileToBuffer(input);
    inputSize = static_cast<int>(input.size());
    const TRangeFields* range = front->Range();
    if (range && inputSize > range->EndLimit())
      return Fail(o.File + " holds " + std::to_string(inputSize) + " bytes; " + device->Name +
                  " holds " + std::to_string(range->EndLimit()));
  }
  if (op == TOp::Read) {
    std::string why;
    if (!CheckWritable(o.File, why)) return Fail(why);
  }
  {
    const TRangeFields* range = front->Range();
    const int code = production.Prepare(fileCrc, range ? range->RangeStart : 0,
                                        range ? range->RangeEnd : buffer.DataSize() - 1);
    if (code != ExitOk) return code;
  }

  TCliSession session(ctx);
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
  if (int code = ExitOk; !session.OpenModule(code)) return finish(code);
  std::string error;
  if (!session.InsertTarget(SocketPartOf(*device), error)) return finish(Fail(error));

  if (inputSize > 0) {
    // Past the file's end the buffer holds what an erased part holds.
    if (buffer.DataSize() < inputSize) buffer.SetLastIndex(inputSize - 1);
    std::copy(input.begin(), input.end(), buffer.Data());
    std::fill(buffer.Data() + inputSize, buffer.Data() + buffer.DataSize(), 0xFF);
  }
  if (op == TOp::Program)
    if (const int code = production.PutSerial(buffer.Data(), buffer.DataSize(), page.ModifiedList);
        code != ExitOk)
      return finish(code);

  TTaskForm& task = TaskForm();
  task.VerifyAfterProgram = !o.NoVerify;
  bool failed = false;
  if (o.ModifiedOnly) {
    // Only the bytes where the part differs from the file: read it first.
    std::vector<std::uint8_t> wanted(buffer.Data(), buffer.Data() + buffer.DataSize());
    failed = !readButton->Click() || task.TaskResult != trSuccess || task.ErrorCount > 0;
    if (!failed) {
      const TRangeFields* range = front->Range();
      const int start = range ? range->RangeStart : 0;
      const int end = std::min<int>(range ? range->RangeEnd : buffer.DataSize() - 1,
                                    static_cast<int>(wanted.size()) - 1);
      for (int i = start; i <= end; ++i)
        if (buffer.Data()[i] != wanted[static_cast<std::size_t>(i)]) page.ModifiedList.AddOffset(i);
      std::copy(wanted.begin(), wanted.end(), buffer.Data());
      modifiedOnly->Checked = true;
      if (modifiedOnly->OnClick) modifiedOnly->OnClick();
    }
  }
  if (!failed) failed = !button->Click() || task.TaskResult != trSuccess || task.ErrorCount > 0;

  if (task.TaskResult == trProgramCancel || task.TaskResult == trEraseCancel)
    std::cerr << "kvprog-cli: the confirmation was refused; nothing was written\n";
  int code = failed ? ExitFailure : ExitOk;
  // A part that read as nothing at all is not saved as if it were data.
  if (code == ExitOk && op == TOp::Read && task.ZeroRead && !o.AllowZeroRead) {
    std::cerr << "kvprog-cli: the " << device->Name
              << " read as 0000h everywhere; nothing was written to " << o.File
              << " (--allow-zero-read keeps such a read)\n";
    code = ExitFailure;
  }
  std::optional<std::uint32_t> crc;
  if (op == TOp::Program || op == TOp::Verify) crc = RangeCrc(buffer, front->Range());
  if (code == ExitOk && op == TOp::Read) {
    const TRangeFields* range = front->Range();
    const int start = range ? range->RangeStart : 0;
    const int end = range ? range->RangeEnd : buffer.DataSize() - 1;
    std::vector<std::uint8_t> bytes(buffer.Data() + start, buffer.Data() + end + 1);
    if (start == 0) device->BufferToFile(bytes);
    crc = BufferCrc(bytes.data(), bytes.size());
    std::string why;
    if (!SaveDataFile(o.File, bytes.data(), bytes.size(), FormatFromExtension(o.File), why))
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
  if (op == TOp::Read)
    cmd->add_option("-o,--output", o->File, "file to write (.hex, .s19/.s28/.s37/.mot, else raw)")
        ->required();
  if (op == TOp::Program || op == TOp::Verify)
    cmd->add_option("-i,--input", o->File, "data file (.hex, .s19/.s28/.s37/.mot, else raw)")
        ->required();
  if (op == TOp::Program || op == TOp::Verify)
    cmd->add_flag("--raw", o->Raw, "read the input as raw bytes whatever its extension");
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

void AddDeviceOpCommands(CLI::App& app, TCliContext& ctx) {
  AddOp(app, ctx, TOp::Read, "read", "read a device into a file");
  AddOp(app, ctx, TOp::Program, "program", "program a device from a file");
  AddOp(app, ctx, TOp::Verify, "verify", "compare a device with a file");
  AddOp(app, ctx, TOp::Blank, "blank", "check that a device is erased (every byte FFh)");
  AddOp(app, ctx, TOp::Erase, "erase",
        "erase a whole device (the panel's Erase All, Chip Erase, Erase Flash or "
        "Disable Protection)");
}
