// A shared library that loads but is not Coilix's window module: it lacks the
// entry point, as a module from another program or build would.
extern "C" int coilix_not_the_window_module() {
    return 0;
}
