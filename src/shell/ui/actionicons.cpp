#include "shell/ui/actionicons.h"

#include <map>

namespace {

// Icon names follow the freedesktop icon naming where it has the meaning;
// "kvprog-" names exist in our set only.
const std::map<std::string, const char*>& IconNames() {
  static const std::map<std::string, const char*> names = {
      {"NewProgAction", "document-new"},
      {"NewImageAction", "image-x-generic"},
      {"NewTextAction", "text-x-generic"},
      {"NewScopeAction", "kvprog-scope"},
      {"NewScriptAction", "text-x-script"},
      {"OpenAction", "document-open"},
      {"SaveAction", "document-save"},
      {"SaveAsAction", "document-save-as"},
      {"CloseAction", "window-close"},
      {"PrintAction", "document-print"},
      {"ExitAction", "application-exit"},
      {"UndoAction", "edit-undo"},
      {"RedoAction", "edit-redo"},
      {"CutAction", "edit-cut"},
      {"CopyAction", "edit-copy"},
      {"CopyDumpAction", "kvprog-copy-dump"},
      {"PasteAction", "edit-paste"},
      {"PasteHexAction", "kvprog-paste-hex"},
      {"DeleteAction", "edit-delete"},
      {"SelectAllAction", "edit-select-all"},
      {"UnmarkModifiedAction", "kvprog-unmark"},
      {"MarkModifiedAction", "kvprog-mark"},
      {"Fill00hAction", "kvprog-fill-00"},
      {"FillFFhAction", "kvprog-fill-ff"},
      {"FillRandomAction", "kvprog-fill-random"},
      {"FillCounterAction", "kvprog-fill-counter"},
      {"FillCurrentAction", "kvprog-fill-current"},
      {"SwapBytesAction", "kvprog-swap-bytes"},
      {"PrevAction", "kvprog-find-prev"},
      {"NextAction", "kvprog-find-next"},
      {"ReplaceFormAction", "edit-find-replace"},
      {"CompareBinFilesAction", "kvprog-compare"},
      {"FindHexAction", "edit-find"},
      {"ReplaceAction", "edit-find-replace"},
      {"ReplaceAllAction", "edit-find-replace"},
      {"NumPerLineAction", "kvprog-bytes-per-line"},
      {"WordViewAction", "kvprog-word-view"},
      {"MonitorBarAction", "kvprog-monitor"},
      {"FindBarAction", "edit-find"},
      {"ShowMsgsAction", "kvprog-messages"},
      {"ClearMsgsAction", "edit-clear"},
      {"ZoomInAction", "zoom-in"},
      {"ZoomOutAction", "zoom-out"},
      {"ActualViewAction", "zoom-original"},
      {"FitInWindowAction", "zoom-fit-best"},
      {"ChangeFontAction", "preferences-desktop-font"},
      {"BoldAction", "format-text-bold"},
      {"ItalicAction", "format-text-italic"},
      {"UnderlineAction", "format-text-underline"},
      {"StrikeoutAction", "format-text-strikethrough"},
      {"BulletsAction", "format-list-unordered"},
      {"AlignLeftAction", "format-justify-left"},
      {"AlignRightAction", "format-justify-right"},
      {"AlignCenterAction", "format-justify-center"},
      {"DeviceSettingsAction", "kvprog-device-settings"},
      {"ConfigRegisterAction", "kvprog-config-register"},
      {"LockBitsAction", "kvprog-lock-bits"},
      {"FuseBitsAction", "kvprog-fuse-bits"},
      {"ScriptRunAction", "media-playback-start"},
      {"ScriptStopAction", "media-playback-stop"},
      {"RemObjectsPascaScriptAction", "kvprog-lang-pascal-engine"},
      {"PascalScriptAction", "kvprog-lang-pascal"},
      {"BasicScriptAction", "kvprog-lang-basic"},
      {"CScriptAction", "kvprog-lang-cpp"},
      {"JScriptAction", "kvprog-lang-jscript"},
      {"ScopeAddChannelAction", "kvprog-channel-add"},
      {"ScopeDeleteChannelAction", "kvprog-channel-delete"},
      {"ScopePlaceCursorAction", "kvprog-cursor-place"},
      {"ScopeMoveCursorAction", "kvprog-cursor-move"},
      {"ScopeDeleteCursorAction", "kvprog-cursor-delete"},
      {"ScopeSelectModeAction", "kvprog-mode-select"},
      {"ScopeZoomWinModeAction", "kvprog-mode-zoom"},
      {"ScopeMeasureModeAction", "kvprog-mode-measure"},
      {"OptionsAction", "preferences-system"},
      {"HardwareTestAction", "kvprog-hardware-test"},
      {"VoltmeterAction", "kvprog-voltmeter"},
      {"PulseGenAction", "kvprog-pulse"},
      {"HexDecAction", "accessories-calculator"},
      {"HelpContentsAction", "help-contents"},
      {"HomePageAction", "go-home"},
      {"CheckUpdateAction", "system-software-update"},
      {"AboutAction", "help-about"},
  };
  return names;
}

} // namespace

// Outside any namespace, as the resource's initialiser must be.
static void LoadIconResource() {
  // The resource lives in a static library: nothing else would pull it in.
  Q_INIT_RESOURCE(kvprog_icons);
}

QIcon NamedIcon(const QString& iconName) {
  static const bool loaded = (LoadIconResource(), true);
  (void)loaded;
  const QIcon ours(QStringLiteral(":/icons/") + iconName + QStringLiteral(".svg"));
  // Our own names are in no desktop theme; asking for them would only cost a search.
  if (iconName.startsWith(QLatin1String("kvprog-"))) return ours;
  return QIcon::fromTheme(iconName, ours);
}

QIcon ActionIcon(const std::string& actionName) {
  const auto it = IconNames().find(actionName);
  return it == IconNames().end() ? QIcon() : NamedIcon(QString::fromLatin1(it->second));
}
