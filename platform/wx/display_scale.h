// The desktop scale as wxWidgets shows it on this system, and the unit of its
// window sizes and positions: logical pixels under GTK, which draws them at the
// window's scale; device pixels on Windows, where a program aware of each
// monitor's DPI gets physical pixels. Used by the wx backend only.
#pragma once

#include <wx/window.h>

#include "platform/scale.h"

// The scale of the primary screen, where new windows are centred.
Scale screen_scale();
// The scale a shown window is drawn at.
Scale window_scale(const wxWindow& window);
// Device pixels per wxWidgets unit in a window of the given scale.
Scale wx_unit(Scale window_scale);
