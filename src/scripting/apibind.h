#pragma once

#include <string>

namespace kv::script {

class TScriptLibrary;
class TScriptApi;
class TClassDef;

// The pieces both hosts' declarations share, so each host only lists its own
// declaration texts and order.

enum class TApiHost { Pascal, FastScript };

// Declares the program's functions with the host's declaration texts, all
// from one table in apibind.cpp ({name, Pascal declaration, FastScript
// declaration, implementation}): adding a function is one row there and its
// method in TScriptApi. `late`: the functions a host declares after its own
// classes (the file functions), else the others. Var parameters are written
// back; every result is set.
void AddApiFunctions(TScriptLibrary& lib, TScriptApi& api, TApiHost host, bool late);

// "MB_OK" ... "IDNO": the message-box flags and results, as integers.
void AddMessageBoxConstants(TScriptLibrary& lib);

// The forms and controls the API hands out or takes: TPersistent,
// TComponent, TControl, TWinControl, TCustomControl, TButton, TForm,
// TProgrammerPage, TInputForm, TApplication.
void DeclareStandardControls(TScriptLibrary& lib);

// The event property OnSelectDevice on `device` (type TSelectDeviceEvent,
// declared before): assigning a script procedure installs the device's
// callback, which runs the procedure with the device and the page's two tabs.
void AddSelectDeviceEvent(TScriptLibrary& lib, TClassDef& device);

// The object scripts see as Application.
void* ApplicationObject();

} // namespace kv::script
