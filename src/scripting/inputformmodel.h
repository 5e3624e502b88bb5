#pragma once

#include <string>

namespace kv::script {

// The input-box dialog's fields as scripts see them (the variable InputForm);
// the dialog in ui/ shows them.
class TInputFormModel {
public:
  std::string Caption = "Input Box";
  std::string EditLabel = "Unnamed";
  std::string Text;
};

TInputFormModel& InputFormModel();

} // namespace kv::script
