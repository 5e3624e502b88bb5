#include "pages.h"

#include "programmer/ui/xform.h"
#include "scripting/ui/scriptpage.h"
#include "shell/ui/imgform.h"
#include "shell/ui/mainwin.h"
#include "shell/ui/txtform.h"
#include "tools/ui/scopepage.h"

void RegisterPages(TMainForm& mainForm) {
  // One RegisterPageKind line per page kind, as each is built.
  RegisterProgrammerPage(mainForm);
  mainForm.RegisterPageKind(TPageKind::Text, [](TMainForm& m) { return new TTextPage(m); });
  mainForm.RegisterPageKind(TPageKind::Image, [](TMainForm& m) { return new TImagePage(m); });
  mainForm.RegisterPageKind(TPageKind::Scope, [](TMainForm& m) { return new TScopePage(m); });
  mainForm.RegisterPageKind(TPageKind::Script, [](TMainForm& m) { return new TScriptPage(m); });
}
