// How long programs take from their start until their first top-level window is mapped on
// the X server, and until they first drew into it, side by side: each round starts every program
// once, in turn (the order rotating from round to round), so that the machine's load falls on all
// of them alike. Run under an X server without a window manager (xvfb-run):
//   xvfb-run -a bench_windowstart ROUNDS PROGRAM_A [PROGRAM_B ...]
// A program is one argument (no arguments of its own). Each is killed once its window is
// painted. Prints the minimum and median of both times for each, and each median against
// the last program's.
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Start {
    double mapped = -1;  // the first top-level window mapped
    double painted = -1; // the first drawing into a mapped top-level window
};

// Starts `program` and returns the seconds until its first top-level window was mapped and
// until the program first drew into it (negative when that did not happen within 30 s).
// Every new top-level window gets a damage record as soon as it is created, which is well
// before it can be mapped and drawn.
Start TimeToStart(Display* display, int damageEvent, const std::string& program) {
    // Earlier events (the last program's windows going away) are of no interest.
    XSync(display, True);
    const Clock::time_point start = Clock::now();
    const auto now = [&] { return std::chrono::duration<double>(Clock::now() - start).count(); };
    const pid_t pid = fork();
    if (pid == 0) {
        execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    Start result;
    std::vector<Window> mapped;
    const int fd = ConnectionNumber(display);
    while (result.painted < 0 && Clock::now() - start < std::chrono::seconds(30)) {
        while (XPending(display)) {
            XEvent e;
            XNextEvent(display, &e);
            if (e.type == CreateNotify) {
                // Freed by the server with the window when the program is killed.
                XDamageCreate(display, e.xcreatewindow.window, XDamageReportNonEmpty);
            } else if (e.type == MapNotify) {
                mapped.push_back(e.xmap.window);
                if (result.mapped < 0)
                    result.mapped = now();
            } else if (e.type == damageEvent + XDamageNotify) {
                const auto& d = reinterpret_cast<const XDamageNotifyEvent&>(e);
                XDamageSubtract(display, d.damage, None, None);
                if (result.painted < 0 &&
                    std::find(mapped.begin(), mapped.end(), d.drawable) != mapped.end())
                    result.painted = now();
            }
        }
        fd_set in;
        FD_ZERO(&in);
        FD_SET(fd, &in);
        timeval wait{0, 10000};
        select(fd + 1, &in, nullptr, nullptr, &wait);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return result;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc < 3) {
        fprintf(stderr, "usage: bench_windowstart ROUNDS PROGRAM [PROGRAM...]\n");
        return 2;
    }
    const int rounds = atoi(argv[1]);
    std::vector<std::string> programs(argv + 2, argv + argc);
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        fprintf(stderr, "bench_windowstart: no X display\n");
        return 1;
    }
    int damageEvent = 0;
    int damageError = 0;
    if (!XDamageQueryExtension(display, &damageEvent, &damageError)) {
        fprintf(stderr, "bench_windowstart: the X server has no DAMAGE extension\n");
        return 1;
    }
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    std::vector<std::vector<double>> mapped(programs.size());
    std::vector<std::vector<double>> painted(programs.size());
    for (int r = 0; r < rounds; ++r)
        for (size_t i = 0; i < programs.size(); ++i) {
            const size_t p = (i + size_t(r)) % programs.size();
            const Start t = TimeToStart(display, damageEvent, programs[p]);
            if (t.mapped < 0 || t.painted < 0) {
                fprintf(stderr, "bench_windowstart: %s mapped or drew no window\n",
                        programs[p].c_str());
                return 1;
            }
            mapped[p].push_back(t.mapped);
            painted[p].push_back(t.painted);
        }
    const auto print = [&](const char* what, const std::vector<std::vector<double>>& times) {
        const double yardstick = Median(times.back());
        for (size_t p = 0; p < programs.size(); ++p)
            printf("%-8s %-44s min %.3f s, median %.3f s, median / last's %.2f\n", what,
                   programs[p].c_str(), *std::min_element(times[p].begin(), times[p].end()),
                   Median(times[p]), Median(times[p]) / yardstick);
    };
    print("mapped", mapped);
    print("painted", painted);
    XCloseDisplay(display);
    return 0;
}
