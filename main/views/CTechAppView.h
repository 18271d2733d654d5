#pragma once
// The technology-by-applicant matrix (CHT034): the technology codes of the
// chosen levels as merged headings, each patent's number in its applicant's
// column.

#include "main/views/CMatrixView.h"

class CTechAppView : public orbinal::views::CMatrixView {
    Q_OBJECT
public:
    CTechAppView(orbinal::views::ViewContext& context, int nIndex, QWidget* parent = nullptr);
};
