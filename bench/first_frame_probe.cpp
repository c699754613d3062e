// Starts a program and measures how long it takes until its window (named
// Coilix, or as --name says) is on screen and until it shows something other
// than black. Talks to the X server directly, so that the probe's own cost
// stays small next to what it measures.
//
//   first_frame_probe [--name WINDOW_NAME] PROGRAM [ARGS...]
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

Window find_window(Display* display, Window under, const char* name) {
    char* title = nullptr;
    if (XFetchName(display, under, &title) != 0 && title != nullptr) {
        const bool match = std::strcmp(title, name) == 0;
        XFree(title);
        if (match) {
            return under;
        }
    }
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, under, &root, &parent, &children, &count) == 0) {
        return 0;
    }
    Window found = 0;
    for (unsigned int i = 0; i < count && found == 0; ++i) {
        found = find_window(display, children[i], name);
    }
    if (children != nullptr) {
        XFree(children);
    }
    return found;
}

bool is_viewable(Display* display, Window window) {
    XWindowAttributes attributes{};
    return XGetWindowAttributes(display, window, &attributes) != 0 &&
           attributes.map_state == IsViewable;
}

// True once any pixel of the window's top band is not black (or, for a
// window that is mostly white, not white).
bool shows_something(Display* display, Window window) {
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, window, &attributes) == 0 ||
        attributes.map_state != IsViewable) {
        return false;
    }
    const unsigned int w = static_cast<unsigned int>(attributes.width);
    const unsigned int h = static_cast<unsigned int>(attributes.height) / 8;
    XImage* image = XGetImage(display, window, 0, 0, w, h, AllPlanes, ZPixmap);
    if (image == nullptr) {
        return false;
    }
    // The background is the colour of the first pixel; anything else is drawing.
    const unsigned long background = XGetPixel(image, 0, 0) & 0xFFFFFF;
    bool found = false;
    for (unsigned int y = 0; y < h && !found; y += 2) {
        for (unsigned int x = 0; x < w && !found; x += 2) {
            const unsigned long pixel =
                XGetPixel(image, static_cast<int>(x), static_cast<int>(y)) & 0xFFFFFF;
            found = pixel != background || (background != 0 && background != 0xFFFFFF);
        }
    }
    XDestroyImage(image);
    return found;
}

int ignore_x_errors(Display*, XErrorEvent*) {
    return 0;  // windows come and go while we look
}

}  // namespace

int main(int argc, char** argv) {
    const char* name = "Coilix";
    if (argc > 2 && std::strcmp(argv[1], "--name") == 0) {
        name = argv[2];
        argc -= 2;
        argv += 2;
    }
    if (argc < 2) {
        std::fprintf(stderr, "usage: first_frame_probe [--name WINDOW_NAME] PROGRAM [ARGS...]\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "first_frame_probe: no X display\n");
        return 1;
    }
    XSetErrorHandler(ignore_x_errors);
    const Clock::time_point start = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
        execv(argv[1], argv + 1);
        _exit(127);
    }
    auto elapsed_ms = [&] {
        return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    };
    Window window = 0;
    double window_ms = -1;
    double frame_ms = -1;
    while (elapsed_ms() < 10'000) {
        if (window == 0) {
            window = find_window(display, DefaultRootWindow(display), name);
        }
        if (window != 0 && window_ms < 0 && is_viewable(display, window)) {
            window_ms = elapsed_ms();
        }
        if (window != 0 && shows_something(display, window)) {
            frame_ms = elapsed_ms();
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
    XCloseDisplay(display);
    if (frame_ms < 0) {
        std::fprintf(stderr, "first_frame_probe: nothing showed within 10 s\n");
        return 1;
    }
    std::printf("window on screen after %.1f ms, first frame on screen after %.1f ms\n", window_ms,
                frame_ms);
    return 0;
}
