#pragma once

class TAppServices;
class TTaskForm;
class TUSBInt;

// What a device works through: the link to the module, the services of the
// program and the task runner. The page hands its context to a device when
// it attaches it; a field left empty is the program's instance at the time
// of the call, so the program itself sets nothing and a test builds a
// context of its own objects instead of resetting the globals.
struct TFamilyContext {
  TUSBInt* Link = nullptr;
  TAppServices* Services = nullptr;
  TTaskForm* Tasks = nullptr;
};
