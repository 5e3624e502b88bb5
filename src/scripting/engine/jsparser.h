#pragma once
#include "scripting/engine/cparser.h"

namespace kv::script {

// The dialect's reserved words: what the parser reads, and what the editor highlights.
const std::vector<std::string>& JsKeywords();

// Front end of JScript: var, function, new, array literals, the C
// statements. Values are variants; a variable first given "new TClass"
// holds that class, so that its methods and properties are known.
class TJsParser : public TCParserBase {
public:
  explicit TJsParser(const std::string& src) : TCParserBase(src, false) {}
  TNodePtr ParseProgram();

private:
  TNodePtr DialectStatement() override;
  TNodePtr DialectPrimary() override;
  TNodePtr ForInit() override;
  TOper SlashOper() const override { return TOper::Div; }
  bool IsReserved(const std::string& word) const override;
  TNodePtr VarStatement(); // declarations and their initial values
  void Function();
  TNodePtr VariantType() const;
};

} // namespace kv::script
