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
    "  upgrade ADDR[:PORT] FILE [--user U] [--password P] --yes [--format text|json]\n"
    "          [--upgrade-timeout MS]\n"
    "      send a firmware file and wait for the device's reports (progress on stderr);\n"
    "      exit status 0 only when the device reports a successful upgrade.\n"
    "  backup ADDR[:PORT] FILE [--user U] [--password P]\n"
    "      save the device's settings to FILE, byte for byte.\n"
    "  restore ADDR[:PORT] FILE [--user U] [--password P] --yes\n"
    "      send a settings file saved by backup back to the device.\n"
    "  log ADDR[:PORT] FILE [--user U] [--password P]\n"
    "      save the device's operation log to FILE.\n"
    "  common options: --connect-timeout MS, --read-timeout MS (3000 each)\n"
    "\n"
    "exit status: 0 done, 1 the device or the network refused, 2 bad usage.\n";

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
    if (command == QLatin1String("upgrade"))
        return RunUpgrade(args, out, err);
    if (command == QLatin1String("backup"))
        return RunBackup(args, out, err);
    if (command == QLatin1String("restore"))
        return RunRestore(args, out, err);
    if (command == QLatin1String("log"))
        return RunLog(args, out, err);
    err << "torvin-lq-cli: unknown command '" << command << "'\n" << Usage;
    return 2;
}
