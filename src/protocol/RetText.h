#pragma once

#include <QString>

// The Russian message for a device return code; empty for codes the table does not hold.
QString RetText(qint32 code);
