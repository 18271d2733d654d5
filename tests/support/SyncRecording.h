#pragma once
// The syncs of a test program while a test records them: every fsync and
// fdatasync of the program (its own code and the libraries it links) passes
// through this recorder on its way to the C library's, so that a test can
// tell that a file was forced to the disk before it took its name, and its
// folder after.
#include <set>
#include <string>
#include <vector>

namespace velt::testsupport {

// One sync: the path of what was synced and, for a folder, the names it
// held at that moment.
struct RecordedSync {
    std::string path;
    bool folder = false;
    std::set<std::string> names;
};

// Records the program's syncs from its making until recorded() is called
// or it goes. One at a time.
class SyncRecording {
public:
    SyncRecording();
    ~SyncRecording();
    SyncRecording(const SyncRecording&) = delete;
    SyncRecording& operator=(const SyncRecording&) = delete;

    // Stops recording; the syncs in the order they were made.
    std::vector<RecordedSync> recorded();
};

}  // namespace velt::testsupport
