#pragma once

#include "devices/devbase.h"

// Family classes whose units are not written yet. Each keeps its real name and
// the protocol module its family sets, so that the registry already holds every
// catalogue entry; its operations fail with a clear message. A family's own
// unit replaces its line here and its class code in placeholders.cpp.
class TPlaceholderDevice : public TDevice {
public:
  TPlaceholderDevice(const TDevInfo& info, const char* className, TModule module);

  TTaskResult DeviceProgram() override { return NotAvailable(); }
  TTaskResult DeviceRead() override { return NotAvailable(); }
  TTaskResult DeviceVerify() override { return NotAvailable(); }
  TTaskResult DeviceBlankCheck() override { return NotAvailable(); }

  const char* ClassName;

private:
  TTaskResult NotAvailable();
};

#define KV_PLACEHOLDER_FAMILY(Name, ModuleValue)                                                   \
  class Name : public TPlaceholderDevice {                                                         \
  public:                                                                                          \
    explicit Name(const TDevInfo& info) : TPlaceholderDevice(info, #Name, ModuleValue) {}          \
  };

KV_PLACEHOLDER_FAMILY(TMC68HC908, tmNone)
