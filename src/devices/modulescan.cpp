#include "devices/modulescan.h"

#include <cctype>
#include <charconv>
#include <cstdio>

#include "devices/connection.h"
#include "link/usbinterface.h"
#include "shell/textcase.h"

bool TModuleEntry::Ours() const {
  return SameText(Maker, "Morlisk") && SameText(Product, "Korvane");
}

std::optional<std::uint32_t> TModuleEntry::SerialNumber() const {
  return ParseModuleSerial(Serial);
}

std::string TModuleEntry::FirmwareText() const {
  std::string kind = Kind;
  for (auto& c : kind)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const auto version = ParseFirmwareVersion(Version);
  if (!version) return Version.empty() ? kind : kind + " " + Version;
  char text[16];
  std::snprintf(text, sizeof text, "%08Xh", static_cast<unsigned>(*version));
  return kind.empty() ? std::string(text) : kind + " " + text;
}

std::optional<std::uint32_t> ParseModuleSerial(const std::string& text) {
  std::string s = text;
  if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) s = s.substr(2);
  if (s.empty() || s.size() > 8) return std::nullopt;
  std::uint32_t value = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value, 16);
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return value;
}

std::vector<TModuleEntry> ScanModules() {
  TUSBInt& link = Link();
  // A module that cannot be opened is an answer here, not a line for the panel.
  auto onError = std::move(link.OnError);
  link.OnError = nullptr;
  const bool showError = link.ShowError;
  link.ShowError = false;

  std::vector<TModuleEntry> modules;
  TUsbConList& list = UsbConList();
  list.RefreshConnections();
  for (int i = 0; i < list.Count(); ++i) {
    TModuleEntry entry;
    entry.Name = list[i].Name;
    if (link.OpenDevice(entry.Name) && link.Opened()) {
      entry.Opened = true;
      entry.Maker = link.GetStringDescriptor(1, 0);
      entry.Product = link.GetStringDescriptor(2, 0);
      entry.Serial = link.SerialNumberString;
      entry.Kind = link.GetStringDescriptor(7, 0);
      entry.Version = link.GetStringDescriptor(8, 0);
    } else {
      entry.OpenError = link.PeekLastError();
    }
    if (link.Opened()) link.Close();
    link.LastError();
    modules.push_back(std::move(entry));
  }

  link.ShowError = showError;
  link.OnError = std::move(onError);
  return modules;
}
