// Linked into every test program (velt_add_test): a test process that
// writes to a child, a socket or a pipe whose reader has gone gets EPIPE and
// reports it, with what it knows of the reader, instead of dying of SIGPIPE
// with nothing said. ChildTestProgram gives the programs it starts the
// default back.
#include <signal.h>

namespace {

const bool kSigpipeIgnored = [] {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    return ::sigaction(SIGPIPE, &ignore, nullptr) == 0;
}();

}  // namespace
