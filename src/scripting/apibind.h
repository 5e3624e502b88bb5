#pragma once

#include <string>

namespace kv::script {

class TScriptLibrary;
class TScriptApi;
class TClassDef;

// The pieces both hosts' declarations share, so each host only lists its own
// declaration texts and order.

// Declares one of the program's functions with the host's declaration text;
// the call reaches the implementation named in the text (case does not
// matter). Var parameters are written back; every result is set.
void AddApiFunction(TScriptLibrary& lib, TScriptApi& api, const std::string& declaration);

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
