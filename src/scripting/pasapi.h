#pragma once

namespace kv::script {

class TScriptLibrary;
class TScriptApi;
class TInputFormModel;

// Declares the program to the Pascal Script host, in the order scripts rely
// on: the forms and controls the API hands out, the device types and the
// TDevice class, the program's functions, the variables InputForm,
// Application and Self, the open-file functions and the message-box
// constants. The functions act on `api`.
void DeclarePasScriptApi(TScriptLibrary& lib, TScriptApi& api);

} // namespace kv::script
