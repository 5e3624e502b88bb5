#pragma once

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

// The controls every panel model is made of, and the panel base: what the
// widgets in families/ui show, what the device classes wire and read while
// they run, and what the command line and scripts press and set by name.

// A push button: caption, visibility and the handler the device wires.
struct TPanelButton {
  TPanelButton() = default;
  explicit TPanelButton(std::string caption, bool visible = true)
      : Caption(std::move(caption)), Visible(visible) {}
  std::string Caption;
  bool Visible = true;
  bool Enabled = true;
  std::function<void()> OnClick;
  // Runs the handler when the button can be pressed; false when nothing ran.
  bool Click() {
    if (!Visible || !Enabled || !OnClick) return false;
    OnClick();
    return true;
  }
};

struct TPanelCheck {
  TPanelCheck() = default;
  explicit TPanelCheck(std::string caption, bool checked = false)
      : Caption(std::move(caption)), Checked(checked) {}
  std::string Caption;
  bool Checked = false;
  bool Enabled = true;
  bool Visible = true;
  std::function<void()> OnClick;
};

// A field the command line sets by its option name ("range", "area",
// "power" ...): Set parses the text and changes the panel, or changes
// nothing and says why.
struct TPanelInput {
  std::function<bool(const std::string& value, std::string& error)> Set;
  std::string Help; // the values it takes, for messages
};

class TRangeFields;

// The check box that makes Program write only the marked bytes.
inline constexpr const char* ProgramModifiedOnlyCaption = "Program Modified Only";

// Base of every panel model. A panel is named at creation by its prefix and a
// running number counted per kind ("E2MemoryBaseFrame_1"); it lists its
// buttons and check boxes in panel order, so that they can be found by caption.
class TPanel {
public:
  TPanel(std::string kind, const std::string& namePrefix);
  virtual ~TPanel() = default;
  TPanel(const TPanel&) = delete;
  TPanel& operator=(const TPanel&) = delete;

  const std::string Kind; // "e2memory", "connection", ...
  std::string Name;       // "E2MemoryBaseFrame_n"

  std::vector<TPanelButton*> Buttons;
  std::vector<TPanelCheck*> Checks;
  std::map<std::string, TPanelInput> Inputs;

  // By caption, shown or not; nullptr when the panel has no such control.
  TPanelButton* FindButton(const std::string& caption) const;
  TPanelCheck* FindCheck(const std::string& caption) const;
  // The range edits of memory panels; nullptr for panels without them.
  virtual TRangeFields* Range() { return nullptr; }
  // Sets an input by option name; false with a reason (also for an option the
  // panel does not have).
  bool SetInput(const std::string& option, const std::string& value, std::string& error);
  bool HasInput(const std::string& option) const { return Inputs.count(option) != 0; }
  // An input's current value as text, where a command reports it back
  // (empty where the panel does not tell).
  virtual std::string InputText(const std::string& option) const {
    (void)option;
    return {};
  }
};
