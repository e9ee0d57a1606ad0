#pragma once
// Translation contexts of the window, one per area a translator sees as a
// whole. Texts are written as the window shows them by design and pass
// through Area::tr("...") so that a translation can replace them; the
// dialogs and widgets that are classes of their own use their own tr().

#include <QCoreApplication>

class MainWindowText { // frame, top and bottom panels, status bar, menus
    Q_DECLARE_TR_FUNCTIONS(MainWindow)
};
class DeviceListText { // device table, search, list file, add/edit
    Q_DECLARE_TR_FUNCTIONS(DeviceList)
};
class SessionText { // log in, log out, exchange errors
    Q_DECLARE_TR_FUNCTIONS(Session)
};
class SystemPageText {
    Q_DECLARE_TR_FUNCTIONS(SystemPage)
};
class CameraPageText {
    Q_DECLARE_TR_FUNCTIONS(CameraPage)
};
class NetworkPageText {
    Q_DECLARE_TR_FUNCTIONS(NetworkPage)
};
class AlarmPageText {
    Q_DECLARE_TR_FUNCTIONS(AlarmPage)
};
class PtzPageText {
    Q_DECLARE_TR_FUNCTIONS(PtzPage)
};
class SettingsPageText {
    Q_DECLARE_TR_FUNCTIONS(SettingsPage)
};
class TestPageText {
    Q_DECLARE_TR_FUNCTIONS(TestPage)
};
class LogPageText {
    Q_DECLARE_TR_FUNCTIONS(LogPage)
};
class MaintenanceText { // passwords, reboot, reset, time, firmware, settings transfer, self-update
    Q_DECLARE_TR_FUNCTIONS(Maintenance)
};
class FleetText { // runs over many devices: bulk, renumber, templates, journal
    Q_DECLARE_TR_FUNCTIONS(Fleet)
};
class ChannelsText {
    Q_DECLARE_TR_FUNCTIONS(Channels)
};
class VideoText { // live video, focus, photo, snapshots
    Q_DECLARE_TR_FUNCTIONS(Video)
};
