#pragma once

namespace kv::script {

class TScriptLibrary;
class TScriptApi;

// The program's binding module for the FastScript host (TFunctions_6): the
// message-box constants, the program's functions, TDevice and TXHexEdit.
void DeclareFastScriptApi(TScriptLibrary& lib, TScriptApi& api);

} // namespace kv::script
