// Windows groups a program's windows by its executable: nothing to name.
#include "platform/wx/desktop_identity.h"

void name_program_for_desktop() {}
