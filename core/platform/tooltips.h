#pragma once
// The application-wide tool-tip switch. The main frame installs the sink that activates its one
// tool-tip control; until it does (and in a console front end) there is nothing to act on and both
// calls do nothing. Both may be called from any thread; the sink always runs on the UI thread.
#include <functional>

// Installs the sink (or removes it with an empty function).
void setToolTipSink(std::function<void(bool active)> sink);

// Activates or deactivates the tool tips and writes 0 or 1 to "Custom", "IsToolTipsActive".
void SetToolTipsActive(int flag);
// Reads "Custom", "IsToolTipsActive" (default 1) and passes it to SetToolTipsActive.
void ApplyToolTipSetting();
