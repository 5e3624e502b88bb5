#pragma once

namespace kv::script {

class TPasScript;
class TFastScript;
TPasScript& PasScript();
TFastScript& FastScript();

// Installs the hosts as the runner of device actions: an action's language
// picks the host that compiled it (0 the Pascal Script host, 1-4 the
// FastScript host). While any script runs, an action is refused with a
// message: its code would be loaded under the running script.
void InstallActionRunner(TPasScript& pas = PasScript(), TFastScript& fs = FastScript());

} // namespace kv::script
