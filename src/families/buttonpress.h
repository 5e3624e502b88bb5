#pragma once

struct TPanelButton;

// How the operation behind a panel button ended, as the command line and the
// script functions judge a press: a device script's handler may stand in for
// the button's own and start no operation at all, which is no success.
enum class TPressOutcome { Succeeded, Failed, NothingRan, NotPressed };

// Presses the button (when it is shown and enabled) and reads the task
// runner's result and error count of what the press started.
TPressOutcome PressForOutcome(TPanelButton& button);
