#include "scripting/fsapi.h"

#include "scripting/pasapi.h"

namespace kv::script {

// For now the Pascal Script host's declarations; the binding module's own
// list replaces them.
void DeclareFastScriptApi(TScriptLibrary& lib, TScriptApi& api) { DeclarePasScriptApi(lib, api); }

} // namespace kv::script
