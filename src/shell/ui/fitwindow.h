#pragma once

class QFileDialog;
class QWidget;

// Windows sized for the screen they open on: nothing wider or taller than its
// available area (a 1024x768 desktop included).

// A file dialog large enough to show its name, size and date columns
// (about 860x520), smaller where the screen is.
void FitFileDialog(QFileDialog& dialog);
// Shrinks `window` to the available area of its screen, if it is larger.
void FitToScreen(QWidget& window);
