// reservation.sav: any bytes. What is read is written again and reads back
// the same.

#include "agent/engine/ReservationFile.h"
#include "fuzz/FuzzSupport.h"

// The first parse may meet damage and is not judged; the text formatted from it must parse
// undamaged into as many reservations and format to identical text, or the process aborts.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velt::agent;
    const ReservationFileContent content = ParseReservations(velt::fuzz::bytesOf(data, size));
    std::vector<const CReservation*> read;
    // The pointers borrow from content.reservations, so content has to outlive read.
    for (const CReservation& r : content.reservations) read.push_back(&r);
    const std::string written = FormatReservations(read);
    const ReservationFileContent again = ParseReservations(written);
    if (again.reservations.size() != content.reservations.size() || again.damaged()) std::abort();
    std::vector<const CReservation*> readAgain;
    for (const CReservation& r : again.reservations) readAgain.push_back(&r);
    if (FormatReservations(readAgain) != written) std::abort();
    return 0;
}
