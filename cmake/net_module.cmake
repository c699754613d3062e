# Ranked play's network client as a module, coilix-net.so, which the program
# loads with dlopen() only for --ranked: the HTTP library brings OpenSSL and
# brotli, whose loading and relocation every other start (the window, a
# headless run, --version) would pay for nothing.
#
# The module holds the HTTP client alone; the program keeps the ranked run's
# logic and hands each request over through the module's entry point.
include(${CMAKE_CURRENT_LIST_DIR}/loadable_modules.cmake)

coilix_add_module(coilix_net coilix-net ${COILIX_NET_SOURCES} ${COILIX_NET_MODULE_SOURCES})
target_link_libraries(coilix_net PRIVATE PkgConfig::HTTPLIB)

target_sources(coilix PRIVATE ${COILIX_NET_LOADER_SOURCES})
target_compile_definitions(coilix PRIVATE COILIX_NET_MODULE=1)
