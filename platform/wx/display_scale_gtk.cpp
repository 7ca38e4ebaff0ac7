// GTK scales whole windows by an integer factor (GDK_SCALE, or the desktop's
// setting); sizes and positions stay logical.
#include "platform/wx/display_scale.h"

#include <wx/display.h>

#include <cmath>

Scale screen_scale() { return make_scale(int(std::lround(wxDisplay(0u).GetScaleFactor())), 1); }

Scale window_scale(const wxWindow& window) {
    return make_scale(int(std::lround(window.GetContentScaleFactor())), 1);
}

Scale wx_unit(Scale window_scale) { return window_scale; }
