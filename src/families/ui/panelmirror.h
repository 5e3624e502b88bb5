#pragma once

#include <string>

class QAbstractButton;
class QLineEdit;
struct TPanelButton;

// What every panel view does to show its model.
// Sets the edit's text only when it differs, so the caret and an edit in
// progress stay where they are.
void SetTextIfDiffers(QLineEdit* edit, const std::string& text);
// The button's caption, visibility and enabled state from its model.
void MirrorButton(QAbstractButton* widget, const TPanelButton& model);
