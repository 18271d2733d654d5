#pragma once
// An error raised by the data manager's own code, with the number and the
// description the procedures of the original runtime give for it. Errors of
// the database layer (velt::db::DbError, VariantError) and of the forms
// runtime travel as they are; every one of them derives from
// std::exception, whose what() is the description a method's error exit
// shows after its head text.

#include <stdexcept>
#include <string>

namespace velt::mgr {

class VbError : public std::runtime_error {
public:
    VbError(long number, const std::string& description, std::string source = {})
        : std::runtime_error(description), m_number(number), m_source(std::move(source)) {}
    long Number() const { return m_number; }
    const std::string& Source() const { return m_source; }

private:
    long m_number;
    std::string m_source;
};

// A shared record set or connection that was never created.
inline constexpr long kErrObjectNotSet = 91;
inline constexpr const char* kObjectNotSetText = "Object variable or With block variable not set";
// Work on a connection or record set that is not open.
inline constexpr long kErrObjectClosed = 3704;
inline constexpr const char* kObjectClosedText = "Operation is not allowed when the object is closed.";

}  // namespace velt::mgr
