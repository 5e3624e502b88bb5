#include "scripting/actionrunner.h"

#include "devices/devactionlist.h"
#include "devices/devbase.h"
#include "scripting/fastscript.h"
#include "scripting/passcript.h"
#include "shell/appservices.h"

namespace kv::script {

void InstallActionRunner(TPasScript& pas, TFastScript& fs) {
  SetActionScriptRunner(
      [&pas, &fs](std::uint8_t language, const std::string& compiled, const std::string& procName) {
        if (pas.IsRunning() || fs.IsRunning()) {
          Services().AddMessage(procName + ": a script is running; the action was not started");
          return;
        }
        if (language == LangPascalScript)
          pas.RunAction(compiled, procName);
        else if (language >= LangFsPascal && language <= LangFsBasic)
          fs.RunAction(compiled, procName);
        else
          Services().AddMessage(procName + ": the action's script language is not known");
      });
}

} // namespace kv::script
