#pragma once
#include <stdexcept>
#include <string>

namespace velt::forms {

// An error raised by the forms runtime where the form code expects the
// runtime to raise one (an index out of range, a picture that cannot be
// loaded, a form that unloaded itself while loading). Number() is the error
// number form code may test (380 invalid property value, 381 invalid index,
// 5 invalid call, 53 file not found, 364 form unloaded while loading, 400 form already shown,
// 481 invalid picture, 32755 dialog cancelled, 0 no user interface).
class FormsError : public std::runtime_error {
public:
    FormsError(int number, const std::string& description) : std::runtime_error(description), m_number(number) {}
    int Number() const { return m_number; }
    std::string Description() const { return what(); }

private:
    int m_number;
};

inline constexpr int kErrInvalidCall = 5;
inline constexpr int kErrFileNotFound = 53;
inline constexpr int kErrUnloadedWhileLoading = 364;
inline constexpr int kErrInvalidValue = 380;
inline constexpr int kErrInvalidIndex = 381;
inline constexpr int kErrReadOnly = 383;
inline constexpr int kErrAlreadyShown = 400;
inline constexpr int kErrInvalidPicture = 481;
inline constexpr int kErrDialogCancelled = 32755;
inline constexpr int kErrNoUserInterface = 0;

}  // namespace velt::forms
