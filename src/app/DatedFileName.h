#pragma once

#include <QString>

// The path of a file the program writes beside itself: the program folder, then (with
// device) "<platform>__" and "[<Cloud ID>]__" when known, then the local date and time
// "dd-MM-yyyy__hh-mm-ss", then "." and the extension. Characters that cannot stand in a
// file name (path separators among them) are replaced by "_", so a device's texts never
// lead outside the program folder.
QString DatedFileName(bool withDevice, const QString& extension,
                      const QString& hardware = QString(), const QString& cloudId = QString());
