#pragma once
// The box that says no web browser could be opened for an address, with the
// address in a field from which it can be copied.

#include <QDialog>

#include <string>

class QLabel;
class QLineEdit;
class QPushButton;

namespace velt::agent::ui {

class NoBrowserDialog : public QDialog {
public:
    explicit NoBrowserDialog(const std::string& url, QWidget* parent = nullptr);

    static constexpr const char* kTitle = "웹 브라우저를 열 수 없습니다";
    static constexpr const char* kText =
        "이 컴퓨터에서 웹 브라우저를 시작하지 못해 아래 주소를 열 수 없습니다.\n"
        "주소를 복사하여 웹 브라우저의 주소 창에 붙여 넣으십시오.";

    // Copies the address to the clipboard ("주소 복사").
    void OnCopy();

    QLabel* m_text = nullptr;
    QLineEdit* m_address = nullptr;
    QPushButton* m_btnCopy = nullptr;
    QPushButton* m_btnOK = nullptr;
};

// Shows the box for `url`, modally.
void ShowNoBrowser(const std::string& url);

}  // namespace velt::agent::ui
