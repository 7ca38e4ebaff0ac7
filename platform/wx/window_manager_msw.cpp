// Windows draws a window's frame itself and knows its size as soon as the
// window is made, so a window can be centred by its outer size at once.
#include "platform/wx/window_manager.h"

WindowManager window_manager() { return WindowManager::FRAMES_KNOWN; }
