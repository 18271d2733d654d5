#pragma once
// The technology-by-year matrix (CHT033): the technology codes of the chosen
// levels as merged headings, each patent's number in its year's column.

#include "main/views/CMatrixView.h"

class CTechYearView : public orbinal::views::CMatrixView {
    Q_OBJECT
public:
    CTechYearView(orbinal::views::ViewContext& context, int nIndex, QWidget* parent = nullptr);
};
