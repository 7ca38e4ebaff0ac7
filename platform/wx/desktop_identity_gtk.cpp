// GTK takes a Wayland window's app_id from the program name, and an X11
// window's class from the program class (by default the program name with a
// capital first letter). The app_id is the desktop entry's id; the class is the
// entry's StartupWMClass. Both are set before GTK starts, which would otherwise
// take the name from the command line.
#include "platform/wx/desktop_identity.h"

#include <gdk/gdk.h>
#include <glib.h>

void name_program_for_desktop() {
    g_set_prgname(TESSAROO_APP_ID);
    gdk_set_program_class(TESSAROO_WINDOW_CLASS);
}
