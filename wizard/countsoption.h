// Whether the search panels show record counts: a line on every panel with
// the number of records selected, and beside each choice the number of
// records it would keep. On unless the user turns it off in the options
// panel; the program reads and stores the user's setting.
#pragma once

bool showRecordCounts();
void setShowRecordCounts(bool show);
