#pragma once

#include <QString>

// The message for a device return code, in the language the window shows; empty for codes
// the table does not hold.
QString RetText(qint32 code);
