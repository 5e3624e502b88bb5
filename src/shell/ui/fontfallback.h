#pragma once

#include <QFont>

struct TFontOption;

// The font an option names, as this machine can show it. A family that is
// not installed (options written on another desktop, "MS Sans Serif") gives
// way to the desktop's own font of the same size: its fixed-pitch font where
// columns must line up, its general font elsewhere. A fixed use also refuses
// an installed family that is not fixed-pitch.
QFont OptionFont(const TFontOption& option, bool fixedPitch);
