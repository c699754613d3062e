// A shared library that loads but is none of Coilix's modules: it lacks their
// entry points, as a module from another program or build would.
extern "C" int coilix_not_a_module() {
    return 0;
}
