// torvin-lq-cli: the program's device functions for technicians who script.
#include "Cli.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

namespace {

const char* const Usage =
    "usage: torvin-lq-cli COMMAND [OPTIONS]\n"
    "\n"
    "commands:\n"
    "  search [--local ADDR] [--count N] [--timeout MS] [--format table|json|csv]\n"
    "      find the devices on the LAN by a UDP broadcast from ADDR (default: any local\n"
    "      address), sending N requests (default 3) and waiting MS milliseconds for the\n"
    "      first reply (default 3000); the search ends 3 s after the last reply.\n"
    "      csv prints a device list file that the program imports.\n"
    "  info ADDR[:PORT] [--user U] [--password P] [--format text|json]\n"
    "      log in to the device (port 34567 unless given) and print who it is and\n"
    "      which abilities it reports.\n"
    "  get ADDR[:PORT] SECTION... [--user U] [--password P] [--format text|json]\n"
    "      print each named configuration section exactly as the device sent it.\n"
    "  passwd ADDR[:PORT]... [--list FILE] [--user U] --password OLD --new-password NEW --yes\n"
    "  reboot ADDR[:PORT]... [--list FILE] [--user U] [--password P] --yes\n"
    "  timesync ADDR[:PORT]... [--list FILE] [--user U] [--password P] --yes\n"
    "      change the password, restart, or set the clock to this PC's time, on every\n"
    "      device given (and those of the list file); --parallel N works on up to N at\n"
    "      once, --format json prints one object per device and line.\n"
    "  reset ADDR[:PORT] --groups NAME,... [--user U] [--password P] --yes\n"
    "      return groups of the device's settings to factory values.\n"
    "  renumber --start IP --list FILE [--local ADDR] --yes [--verify]\n"
    "      give the list's devices (by MAC) consecutive addresses over UDP.\n"
    "      COMMAND --help tells more.\n"
    "  common options: --connect-timeout MS, --read-timeout MS (3000 each)\n"
    "\n"
    "exit status: 0 done, 1 the device or the network refused, 2 bad usage,\n"
    "3 some of several devices failed.\n";

} // namespace

void WriteRawStdout(const QByteArray& bytes) {
    fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    fflush(stdout);
}

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty() || args.first() == QLatin1String("--help") ||
        args.first() == QLatin1String("-h")) {
        out << Usage;
        return args.isEmpty() ? 2 : 0;
    }
    const QString command = args.takeFirst();
    if (command == QLatin1String("search"))
        return RunSearch(args, out, err);
    if (command == QLatin1String("info"))
        return RunInfo(args, out, err);
    if (command == QLatin1String("get"))
        return RunGet(args, out, err);
    if (command == QLatin1String("passwd"))
        return RunPasswd(args, out, err);
    if (command == QLatin1String("reboot"))
        return RunReboot(args, out, err);
    if (command == QLatin1String("timesync"))
        return RunTimeSync(args, out, err);
    if (command == QLatin1String("reset"))
        return RunReset(args, out, err);
    if (command == QLatin1String("renumber"))
        return RunRenumber(args, out, err);
    err << "torvin-lq-cli: unknown command '" << command << "'\n" << Usage;
    return 2;
}
