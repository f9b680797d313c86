// The once-a-minute look at the watched mailbox file.
#include "panel/panel.h"

// There is no mailbox to watch yet: the check finds nothing new.
void CheckMailFile() {}
