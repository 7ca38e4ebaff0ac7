// How the desktop recognises the program's windows as the installed game: the
// shell, docks and window switchers find its desktop entry (name, icon) by the
// windows' application id (Wayland) or class (X11). Called by the wx backend
// once, before the toolkit starts.
#pragma once

void name_program_for_desktop();
