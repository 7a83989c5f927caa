// How the panels of the search wizard report a user's error.
#pragma once

// The asterisk sound, then the message with an exclamation icon and OK.
void showPanelError(const char* text);
