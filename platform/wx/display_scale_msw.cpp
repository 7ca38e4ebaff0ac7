// Windows gives each monitor a DPI (96 at 100 %, 144 at 150 %); a program that
// declares per-monitor awareness sizes its windows in physical pixels itself.
#include "platform/wx/display_scale.h"

#include <wx/display.h>

Scale screen_scale() { return make_scale(wxDisplay(0u).GetPPI().y, wxDisplay::GetStdPPIValue()); }

Scale window_scale(const wxWindow& window) { return make_scale(window.GetDPI().y, wxDisplay::GetStdPPIValue()); }

Scale wx_unit(Scale) { return UNSCALED; }
