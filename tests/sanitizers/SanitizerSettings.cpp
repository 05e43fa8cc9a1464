// Linked into every program of the sanitizer build (through the core library), so that the
// program and each test carry the same settings however they are started. The environment's
// ASAN_OPTIONS, UBSAN_OPTIONS and LSAN_OPTIONS still override them.
#define SANITIZER_SETTING extern "C" __attribute__((visibility("default"), used))

// Any report ends the process with a failing status: AddressSanitizer always halts, and the build
// makes undefined behaviour fatal. Leaks are checked at exit, where a report fails the exit code.
//
// intercept_tls_get_addr=0: this runtime (GCC 12's) guesses the bounds of each thread-local block
// of a loaded library from the two words before it whenever the block starts 16 bytes into a page,
// a layout glibc no longer has. A block that lands there by chance (about 1 in 256, and libvlc's
// plugins make many) records garbage bounds, and the leak check's tracer then dies reading them:
// "Tracer caught signal 11", a failing exit with no report. glibc allocates those blocks itself,
// and the leak check counts the dynamic linker's allocations as reachable, so nothing is lost.
SANITIZER_SETTING const char* __asan_default_options() {
    return "detect_leaks=1:detect_stack_use_after_return=1:strict_init_order=1:"
           "intercept_tls_get_addr=0";
}
SANITIZER_SETTING const char* __ubsan_default_options() {
    return "halt_on_error=1:print_stacktrace=1";
}
SANITIZER_SETTING const char* __lsan_default_options() {
    return "suppressions=" LSAN_SUPPRESSIONS_FILE ":print_suppressions=0";
}

// libvlc unloads its plugins, and the libraries they brought in, when its last instance goes.
// Memory that those libraries' initialisers allocated and still point to from their own data
// then looks leaked, and the report can no longer name the library. With every library kept
// mapped that memory stays reachable, and a leak that is reported names the library it is in.
SANITIZER_SETTING int dlclose(void*) { return 0; }
