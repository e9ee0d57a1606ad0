// How long programs take from their start until their first top-level window is mapped on
// the X server, side by side: each round starts every program once, in turn (the order
// rotating from round to round), so that the machine's load falls on all of them alike.
// Run under an X server without a window manager (xvfb-run):
//   xvfb-run -a bench_windowstart ROUNDS PROGRAM_A [PROGRAM_B ...]
// A program is one argument (no arguments of its own). Each is killed once its window is
// mapped. Prints the minimum and median of each, and each median against the last
// program's.
#include <X11/Xlib.h>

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

// Starts `program`, waits for a window of the root to be mapped, and returns the seconds
// it took (negative when it did not happen within 30 s).
double TimeToMap(Display* display, const std::string& program) {
    // Earlier events (the last program's windows going away) are of no interest.
    XSync(display, True);
    const Clock::time_point start = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    double seconds = -1;
    const int fd = ConnectionNumber(display);
    while (Clock::now() - start < std::chrono::seconds(30)) {
        while (XPending(display)) {
            XEvent e;
            XNextEvent(display, &e);
            if (e.type == MapNotify && seconds < 0)
                seconds = std::chrono::duration<double>(Clock::now() - start).count();
        }
        if (seconds >= 0)
            break;
        fd_set in;
        FD_ZERO(&in);
        FD_SET(fd, &in);
        timeval wait{0, 10000};
        select(fd + 1, &in, nullptr, nullptr, &wait);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return seconds;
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
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    std::vector<std::vector<double>> times(programs.size());
    for (int r = 0; r < rounds; ++r)
        for (size_t i = 0; i < programs.size(); ++i) {
            const size_t p = (i + size_t(r)) % programs.size();
            const double t = TimeToMap(display, programs[p]);
            if (t < 0) {
                fprintf(stderr, "bench_windowstart: %s mapped no window\n", programs[p].c_str());
                return 1;
            }
            times[p].push_back(t);
        }
    const double yardstick = Median(times.back());
    for (size_t p = 0; p < programs.size(); ++p)
        printf("%-50s min %.3f s, median %.3f s, median / last's %.2f\n", programs[p].c_str(),
               *std::min_element(times[p].begin(), times[p].end()), Median(times[p]),
               Median(times[p]) / yardstick);
    XCloseDisplay(display);
    return 0;
}
